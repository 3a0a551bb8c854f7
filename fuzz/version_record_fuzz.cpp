// The reader of version records in ELF images and the block builder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view image(reinterpret_cast<const char*>(data), size);
  std::string record = win::version_record::FindInElfImage(image);
  std::string block = win::version_record::BuildBlock(record.empty() ? image : record);
  if (!block.empty()) {
    void* value = nullptr;
    unsigned length = 0;
    win::VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length);
  }
  return 0;
}
