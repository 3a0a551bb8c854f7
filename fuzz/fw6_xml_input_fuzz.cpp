// An object read from any XML text by either parser: the tag tree is built,
// the object filled, and only the run time's own errors come out; the input
// ends back at its root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../framework6/rtl/tests/every_kind_object.h"
#include "framework6/rtl/xml_document_parser.h"
#include "framework6/rtl/xml_serialization.h"

using namespace fw6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the parser and how the object is looked up.
  SetXmlDocumentAvailable((data[0] & 1) != 0);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TOwned<CStringList> lines(New<CStringList>());
  lines->SetText(text);
  TOwned<CXmlInput> input(New<CXmlInput>());
  TOwned<fw6_testing::CEveryKind> obj(New<fw6_testing::CEveryKind>());
  try {
    input->Load(lines.get());
    if (data[0] & 2)
      input->ReadObject(0, obj.get());
    else
      ReadObjectFromXml(obj.get(), (data[0] & 4) ? "Inner" : "", lines.get());
  } catch (const delphi::Exception&) {
  }
  if (input->CurrentTag() != input->RootTag()) std::abort();
  return 0;
}
