// The error the crypt module raises when libcrypto refuses a call.
#pragma once
#include <stdexcept>
#include <string>

namespace cryptography {

class CryptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises CryptError with `what` and libcrypto's first queued error.
[[noreturn]] void FailWithOpenSslError(const std::string& what);

}  // namespace cryptography
