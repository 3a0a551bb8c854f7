// The paper a PostScript document asks for: the input is the document's start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document_paper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  if (auto paper = spool::ReadDocumentPaper(document))
    if (!(paper->width > 0 && paper->width <= 14400 && paper->height > 0 && paper->height <= 14400)) __builtin_trap();
  return 0;
}
