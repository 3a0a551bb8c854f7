// Date texts read from the statistics database: any text parses or is
// refused, and a parsed whole-second value writes back as it was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework7/data/db_date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  delphi::TDateTime value = 0;
  if (!fw7::TryDbTextToDateTime(text, value)) return 0;
  if (text.size() == 19 && text[10] == ' ' && fw7::DbDateTimeText(value) != text) __builtin_trap();
  return 0;
}
