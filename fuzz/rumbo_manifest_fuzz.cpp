// The update manifest on any text: an offered archive is always a plain file
// name, and a signature check on any bytes answers without crashing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "updater/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const rumbo::UpdateOffer offer = rumbo::ReadUpdateOffer(text, "Sparlo");
    if (offer.archive.find_first_of("/\\:") != std::string::npos || offer.archive == "..") __builtin_trap();
  } catch (const std::exception&) {
  }
  try {
    // A fixed Ed25519 key (public half only); no fuzzed text can verify.
    rumbo::CheckManifestSignature(text, text.substr(0, 64), {"MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE="});
    __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
