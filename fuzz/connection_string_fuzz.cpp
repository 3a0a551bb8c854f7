// Connection strings: any text parses or is refused with EDatabaseError, and
// every value read, quoted again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/database/connection_string.h"
#include "platform/database/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ado::TConnectionString parsed = ado::TConnectionString::Parse(text);
    for (const char* key : {ado::kProviderKey, ado::kDataSourceKey, ado::kPasswordKey, ado::kModeKey}) {
      std::string value = parsed.Value(key);
      std::string again = ado::TConnectionString::Parse(std::string(key) + "=" + ado::QuoteConnectionValue(value) + ";")
                              .Value(key);
      if (again != value) __builtin_trap();
    }
  } catch (const ado::EDatabaseError&) {
  }
  return 0;
}
