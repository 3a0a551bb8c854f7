/*
 * Fills a vector with RAND_bytes. A count of zero returns an empty vector without calling it, and
 * a failure raises CryptError.
 */
#include "platform/crypt/random.h"

#include <openssl/rand.h>

#include "platform/crypt/crypt_error.h"

namespace cryptography {

Bytes RandomBytes(std::size_t count) {
  Bytes bytes(count);
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
    FailWithOpenSslError("Cannot get random bytes");
  return bytes;
}

}  // namespace cryptography
