// The region text reader: any text gives at most nine regions, and what it
// reads formats to a text that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "micr/micr_line_regions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  micr::MicrLineRegions regions{};
  const int count = micr::ParseMicrLineRegions({reinterpret_cast<const char*>(data), size}, regions);
  if (count < 0 || count > micr::kMaxMicrLineRegions) std::abort();
  const std::string text = micr::FormatMicrLineRegions({regions.data(), std::size_t(count)});
  micr::MicrLineRegions again{};
  if (micr::ParseMicrLineRegions(text, again) != count) std::abort();
  for (int i = 0; i < count; ++i) {
    if (!(again[i] == regions[i])) std::abort();
  }
  return 0;
}
