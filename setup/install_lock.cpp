#include "install_lock.h"

#include <stdexcept>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/sync.h"

using namespace win;

namespace setup {

namespace {
constexpr const char* kLockName = "Global\\Tovik Sparlo Setup";
}

InstallLock::InstallLock(const std::function<void()>& waiting) {
  mutex_ = CreateMutexA(nullptr, FALSE, kLockName);
  if (mutex_ == nullptr) throw std::runtime_error("cannot create the installation lock");
  DWORD result = WaitForSingleObject(mutex_, 0);
  if (result == WAIT_TIMEOUT) {
    if (waiting) waiting();
    result = WaitForSingleObject(mutex_, INFINITE);
  }
  // An installation that ended half-way leaves it abandoned: this one repairs.
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
    CloseHandle(mutex_);
    throw std::runtime_error("cannot take the installation lock");
  }
}

InstallLock::~InstallLock() {
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

}  // namespace setup
