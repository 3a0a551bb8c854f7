// The XML events produced by walking the platform's XML document (unit
// KuXmlDoc). A malformed document raises before any event.
#pragma once
#include <string>

#include "framework6/rtl/xml.h"

namespace fw6 {

// True when the platform can create an XML document object.
bool IsXmlDocumentAvailable();
// Lets a test take the document object away (and give it back).
void SetXmlDocumentAvailable(bool available);

class CXmlDocumentParser : public CXmlParser {
  DELPHI_COMPONENT_CLASS(CXmlDocumentParser, CXmlParser)

 public:
  using CXmlParser::CXmlParser;

 protected:
  void DoExecute() override;

 private:
  void Deliver(const std::string& tagName, const std::string& name, const std::string& value);
};

// CR LF, LF and CR each become CR LF.
std::string NormalizeLineBreaks(const std::string& text);

}  // namespace fw6
