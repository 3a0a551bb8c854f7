// The framework-6 file header on any bytes: reading never fails, checking
// fails only with the framework's I/O error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "delphi/streams.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_utils.h"

using namespace fw6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  delphi::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  TOwned<CFileHeader> header(New<CFileHeader>());
  header->Read(stream);
  for (bool checkVersion : {false, true}) {
    try {
      header->Check("fuzz.dat", "WOQR", 1, 2, 3, 4, checkVersion);
    } catch (const CIOException&) {
    }
  }
  return 0;
}
