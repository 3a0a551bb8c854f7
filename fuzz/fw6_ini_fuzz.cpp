// The framework-6 settings store over any ini text: typed reads, string
// lists and objects never fail except with the store's own errors, and a
// list's count never exceeds the keys the section holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/version.h"
#include "scratch_folder.h"

using namespace fw6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = fuzz_scratch::Folder() + "/input.ini";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  TOwned<CIniFileProperties> store(New<CIniFileProperties>(file));
  for (const char* section : {"S", "Settings", "Version", "List"}) {
    for (const char* key : {"Count", "Key", "Log", "String0"}) {
      std::string text;
      store->ReadString(section, key, text, true, "default");
      store->ReadInteger(section, key, 7);
      store->ReadBool(section, key, false);
      store->ReadFloat(section, key, 1.5);
      store->ReadDateTime(section, key, 0);
      store->ReadChar(section, key, 'x');
    }
    TStringList list;
    store->ReadStrings(section, list);
    if (list.Count() > 0 && std::size_t(list.Count()) > size) std::abort();
    TOwned<CLongVersion> version(New<CLongVersion>());
    store->ReadObject(section, version.get());
  }
  return 0;
}
