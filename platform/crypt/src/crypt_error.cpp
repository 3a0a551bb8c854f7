/*
 * Builds CryptError messages from libcrypto's oldest queued error, then clears the queue so no
 * error carries over to a later call.
 */
#include "platform/crypt/crypt_error.h"

#include <openssl/err.h>

namespace cryptography {

void FailWithOpenSslError(const std::string& what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  throw CryptError(code != 0 ? what + ": " + text : what);
}

}  // namespace cryptography
