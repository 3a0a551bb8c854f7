#include "vcl/secrets.h"

#include <cstddef>

namespace vcl {

bool SecretsEqual(std::string_view typed, std::string_view expected) {
  // Every byte of the expected text is looked at, whatever the typed length.
  unsigned char diff = typed.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(i < typed.size() ? typed[i] : 0);
  return diff == 0;
}

void WipeSecret(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

}  // namespace vcl
