// The enciphered text file reader on any bytes: the header, the length field
// and the Base64 and cipher layers refuse what they do not understand.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fwformats/encrypted_file.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/crypto.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  fwformats::EncryptedFileContents contents;
  try {
    contents = fwformats::ParseEncryptedFile(file);
  } catch (const fwformats::FormatError&) {
    return 0;
  }
  fw7::TOwned<fw7::CSimpleCryptoComponent> crypto(fw7::New<fw7::CSimpleCryptoComponent>(nullptr));
  std::string text = contents.payload;
  try {
    crypto->DecryptText(text);
  } catch (const fw7::Exception&) {
  }
  return 0;
}
