// The XML document walk over any text: it ends or raises its parse error
// before any event; when it ends, every start has its end and no more than
// 256 elements were ever open.
#include "framework6/rtl/xml_document_parser.h"
#include "fw6_xml_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const XmlFuzzRun run = RunXmlParser<fw6::CXmlDocumentParser>(data, size);
  if (run.failed && run.starts + run.ends + run.attributes != 0) std::abort();
  if (!run.failed && run.starts != run.ends) std::abort();
  return 0;
}
