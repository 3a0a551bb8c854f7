// Inside the spooler, failures are SpoolerError exceptions carrying the
// Windows code; every exported call turns them into FALSE (or its own
// failure value) and the last error.
#pragma once
#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "platform/last_error_reason.h"

namespace platform::spooler {

class SpoolerError : public std::runtime_error {
 public:
  explicit SpoolerError(win::DWORD code, const std::string& what = {})
      : std::runtime_error(what.empty() ? win::ErrorText(code) : what), code_(code), said_(!what.empty()) {}
  win::DWORD code() const { return code_; }
  // Whether it says more than its code does.
  bool Said() const { return said_; }

 private:
  win::DWORD code_;
  bool said_;
};

[[noreturn]] inline void Fail(win::DWORD code, const std::string& what = {}) { throw SpoolerError(code, what); }

// Runs the body of an exported call; exceptions become `failure` and the
// last error, with what the failure said (platform::LastErrorLine).
template <class T, class Body>
T Guard(T failure, Body&& body) {
  try {
    return body();
  } catch (const SpoolerError& e) {
    if (e.Said())
      platform::SetLastErrorWithReason(e.code(), e.what());
    else
      win::SetLastError(e.code());
  } catch (const std::bad_alloc&) {
    win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception&) {
    win::SetLastError(win::ERROR_GEN_FAILURE);
  }
  return failure;
}

}  // namespace platform::spooler
