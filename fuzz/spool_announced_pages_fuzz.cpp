// The page count a document announces: the input is the document's start
// and its end at once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "announced_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  if (spool::AnnouncedPages(document, document) > 1000000) __builtin_trap();
  return 0;
}
