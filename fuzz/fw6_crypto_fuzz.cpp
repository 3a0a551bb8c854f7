// The framework-6 cipher front on any bytes: the enciphered text file for
// each extension, deciphering with both ciphers and Base64 decoding raise
// only the framework's exceptions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework6/rtl/base64_coding.h"
#include "framework6/rtl/cryptography.h"
#include "framework6/rtl/string_list.h"
#include "scratch_folder.h"

using namespace fw6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The framework reads its settings as it starts: from a machine root in
  // the run's folder, never from the tester's own.
  static const bool initialized =
      (::setenv("SPARLO_ROOT", (fuzz_scratch::Folder() + "/machine").c_str(), 1), InitCrypto(), true);
  (void)initialized;
  static const std::string base = fuzz_scratch::Folder() + "/input";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TOwned<CStringList> lines(New<CStringList>());
  for (const char* extension : {".ssf", ".sef", ".sse", ".tx_", ".dat"}) {
    const std::string file = base + extension;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    try {
      CCryptography::LoadEncryptedTextFile(file, *lines);
    } catch (const Exception&) {
    }
  }
  for (bool simple : {true, false}) {
    std::string text = bytes;
    try {
      CCryptography::DecryptText(text, "", simple);
    } catch (const Exception&) {
    }
  }
  TOwned<CBase64Decoder> decoder(New<CBase64Decoder>(nullptr));
  decoder->Lines()->SetText(bytes);
  try {
    decoder->Execute();
  } catch (const Exception&) {
  }
  return 0;
}
