// The reader of machine root records (the system's record, the CUPS
// backend's record): whatever it accepts is one absolute path of one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/machine_root_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto root = platform::ParseMachineRootRecord(text)) {
    if (root->empty() || (*root)[0] != '/' || root->find('\n') != std::string::npos ||
        root->find('\0') != std::string::npos || root->size() >= platform::kMostMachineRootRecordBytes)
      std::abort();
  }
  return 0;
}
