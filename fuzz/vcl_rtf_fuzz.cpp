// Rich text of any bytes: the reader never fails and its runs are never empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vcl/engines/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vcl::RtfText t = vcl::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const vcl::RtfRun& r : t.runs)
    if (r.text.empty()) std::abort();
  return 0;
}
