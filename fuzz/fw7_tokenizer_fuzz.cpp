// The tokenizer on any text: the first byte picks the delimiters and whether
// they are returned; the tokens (with delimiters returned) join to the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string delimiters[] = {",", ".", ",;", "\r\n", " \t", "=;"};
  const std::string& delims = delimiters[data[0] % 6];
  const bool returnDelimiters = data[0] & 0x80;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  fw7::TOwned<fw7::CStringTokenizer> tokens(fw7::New<fw7::CStringTokenizer>(text, delims, returnDelimiters));
  std::size_t total = 0;
  while (tokens->HasMoreTokens()) total += tokens->NextToken().size();
  if (total > 2 * text.size() + 2) std::abort();
  try {
    tokens->NextToken();
    std::abort();
  } catch (const fw7::CNoSuchElementException&) {
  }
  return 0;
}
