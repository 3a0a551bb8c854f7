// One installation at a time: sparlo-install and sparlo-install --uninstall
// started together run one after the other, whichever user starts them.
#pragma once
#include <functional>

#include "platform/types.h"

namespace setup {

class InstallLock {
 public:
  // Takes the lock; when another installation holds it, `waiting` is called
  // once and the lock is waited for. Throws std::runtime_error when it
  // cannot be taken at all.
  explicit InstallLock(const std::function<void()>& waiting);
  ~InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

 private:
  win::HANDLE mutex_ = nullptr;
};

}  // namespace setup
