// The product's encrypted text file (the branding and link file), read the
// way the desktop programs read it: from a file, through the two-call
// decryption and into a string list. Whatever is read must agree between the
// calls; nothing may raise out of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "delphi/platform_strings.h"
#include "framework7/product/tarvo_utils.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string name = fuzz_scratch::Folder() + "/input.ssf";
  if (FILE* file = std::fopen(name.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    std::abort();
  }

  using fw7::CTarvoUtils;
  const bool encrypted = CTarvoUtils::IsEncryptedFile(name);
  std::uint32_t needed = 0;
  if (!CTarvoUtils::DecryptFile(name, nullptr, needed)) return 0;
  if (!encrypted || needed == 0) std::abort();  // decrypted what is no encrypted file
  std::vector<char> text(needed, 'x');
  std::uint32_t shortSize = needed - 1;
  if (needed > 1 && CTarvoUtils::DecryptFile(name, text.data(), shortSize)) std::abort();
  std::uint32_t fullSize = needed;
  if (!CTarvoUtils::DecryptFile(name, text.data(), fullSize) || text[needed - 1] != '\0') std::abort();

  delphi::TStringList lines;
  if (!CTarvoUtils::LoadEncryptedTextFile(name, &lines)) std::abort();
  return 0;
}
