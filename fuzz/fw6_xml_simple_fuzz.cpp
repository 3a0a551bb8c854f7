// The framework's own line-by-line XML tokenizer over any text: it ends or
// raises its parse error, and never reports more than 256 open elements.
#include "fw6_xml_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunXmlParser<fw6::CSimpleXmlParser>(data, size);
  return 0;
}
