// Writes values under HKLM\<key> for the registry tests, from another process.
//   registry_test_writer count KEY PREFIX N   N REG_DWORD values PREFIX0..; exit 0 when all were written
//   registry_test_writer endless KEY          values v0, v1, ... until killed; after each write
//                                             and flush prints its number on a line of its own
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"
#include "registry_test_data.h"

using namespace win;

namespace {

int Fail(const char* what, LONG code) {
  std::fprintf(stderr, "%s failed: %ld\n", what, static_cast<long>(code));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  HKEY key = nullptr;
  if (LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
    return Fail("RegCreateKeyExA", r);
  if (mode == "count" && argc == 5) {
    unsigned long count = std::strtoul(argv[4], nullptr, 10);
    for (unsigned long i = 0; i < count; ++i) {
      std::string name = argv[3] + std::to_string(i);
      DWORD value = static_cast<DWORD>(i);
      if (LONG r = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value))
        return Fail("RegSetValueExA", r);
    }
    return RegCloseKey(key) == ERROR_SUCCESS ? 0 : 1;
  }
  if (mode == "endless") {
    for (unsigned long i = 0;; ++i) {
      std::string name = "v" + std::to_string(i);
      auto data = EndlessWriterData(i);
      if (LONG r = RegSetValueExA(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())))
        return Fail("RegSetValueExA", r);
      if (LONG r = RegFlushKey(key)) return Fail("RegFlushKey", r);
      std::printf("%lu\n", i);
      std::fflush(stdout);
    }
  }
  return 2;
}
