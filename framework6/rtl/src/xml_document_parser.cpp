/*
 * Parses the parser's lines with the platform XML document and replays the result as start-tag,
 * attribute and end-tag callbacks. A process-wide flag, on by default, tells callers whether to
 * use this parser. Element text reaches the attribute callback with both names set to the
 * element's name. Multi-line values get CRLF line breaks.
 */
#include "framework6/rtl/xml_document_parser.h"

#include <atomic>
#include <vector>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "platform/xml_document.h"

namespace fw6 {

namespace {
std::atomic<bool> documentAvailable{true};
}

bool IsXmlDocumentAvailable() { return documentAvailable; }
void SetXmlDocumentAvailable(bool available) { documentAvailable = available; }

// Turns CR, LF and CRLF alike into CRLF, so "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd".
std::string NormalizeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

void CXmlDocumentParser::Deliver(const std::string& tagName, const std::string& name, const std::string& value) {
  // Three kinds of value pass through unchanged: those whose name contains base64 in any case,
  // those of 64 KiB or more, and those without an LF.
  const bool normalize = delphi::LowerCase(name).find("base64") == std::string::npos && value.size() < 65536 &&
                         value.find('\n') != std::string::npos;
  DoAttribute(tagName, name, normalize ? NormalizeLineBreaks(value) : value);
}

void CXmlDocumentParser::DoExecute() {
  platform::XmlDocument document;
  if (!document.LoadXml(Lines()->GetTextStr()))
    throw CXmlParseException(document.ErrorText() + " " +
                             delphi::Format("Line %d, Position %d", static_cast<int>(document.ErrorLine()),
                                            static_cast<int>(document.ErrorColumn())));
  // The elements open on the walk: each gets its end tag even when a
  // handler fails inside it.
  std::vector<const std::string*> open;
  try {
    for (const platform::XmlNode& node : document.Nodes()) {
      switch (node.kind) {
        case platform::XmlNode::StartElement:
          // OnStartTag runs before the push, so if it throws, this element gets no end tag.
          if (OnStartTag) OnStartTag(this, node.name, nullptr);
          open.push_back(&node.name);
          for (const auto& [name, value] : node.attributes) Deliver(node.name, name, value);
          break;
        case platform::XmlNode::Text:
          if (!open.empty()) Deliver(*open.back(), *open.back(), node.text);
          break;
        case platform::XmlNode::EndElement:
          // The name is popped before OnEndTag runs, so if that handler throws, the catch below
          // does not call it again for the same element.
          open.pop_back();
          if (OnEndTag) OnEndTag(this, node.name, nullptr);
          break;
      }
    }
  } catch (...) {
    while (!open.empty()) {
      const std::string name = *open.back();
      open.pop_back();
      if (OnEndTag) OnEndTag(this, name, nullptr);
    }
    throw;
  }
}

}  // namespace fw6
