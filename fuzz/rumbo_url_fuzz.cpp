// Location texts on any bytes: the URL operations stay inside their text,
// and a redacted location keeps no credentials before its host.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/http.h"
#include "updater/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string stripped = rumbo::CUrl::StripScheme(text);
  if (stripped.size() > text.size()) __builtin_trap();
  const std::string host = rumbo::CUrl::Host(text), path = rumbo::CUrl::Path(text);
  if (host.size() > stripped.size() || path.size() > stripped.size()) __builtin_trap();
  for (int kind = 0; kind < 5; ++kind) rumbo::CUrl::Normalize(kind, text, kind % 2 == 0);
  const std::string redacted = web::RedactedLocation(text);
  const std::size_t scheme = redacted.find("://");
  if (scheme != std::string::npos && text.find("://") == scheme) {
    const std::size_t end = redacted.find_first_of("/?#", scheme + 3);
    const std::string authority = redacted.substr(scheme + 3, end == std::string::npos ? std::string::npos : end - scheme - 3);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at) != "***") __builtin_trap();
  }
  return 0;
}
