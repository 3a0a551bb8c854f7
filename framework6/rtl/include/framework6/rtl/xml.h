// XML reading (unit KuXml): the XML flavour of the markup context and tag,
// the event-driven parser base and the framework's own line-by-line
// tokenizer. All text is 8-bit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/execution.h"
#include "framework6/rtl/markup.h"
#include "framework6/rtl/string_list.h"

namespace fw6 {

class CXmlParseException : public CRuntimeException {
 public:
  explicit CXmlParseException(const std::string& message) : CRuntimeException(message) {}
  const char* ClassName() const override { return "CXmlParseException"; }
};

// Case-blind names, double quotes, entity decoding: the markup defaults.
class CXmlContext : public CMLContext {
  DELPHI_CLASS(CXmlContext, CMLContext)
};

// The process-wide context used where none is given: made on first use,
// freed by the unit's finalization (FinalizeXmlUnit, at framework shutdown).
CXmlContext* DefaultXmlContext();
void FinalizeXmlUnit();

class CXmlTag : public CMLTag {
  DELPHI_CLASS(CXmlTag, CMLTag)
 public:
  using CMLTag::CMLTag;
  CMLTag* CreateChild() override { return New<CXmlTag>(Context()); }
};

class CXmlParser : public CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CXmlParser, CExecutableComponent)

 public:
  // Deeper nesting is refused, so no reader of the events needs more.
  static constexpr int kMaxDepth = 256;

  explicit CXmlParser(TComponent* owner);

  using TTagEvent = std::function<void(CXmlParser* sender, const std::string& tagName, void* data)>;
  using TAttributeEvent = std::function<void(CXmlParser* sender, const std::string& tagName,
                                             const std::string& attributeName, const std::string& value)>;

  TTagEvent OnStartTag;
  TAttributeEvent OnAttribute;
  TTagEvent OnEndTag;

  // Not owned; none: the default XML context.
  CMLContext* Context = nullptr;
  // Copies the lines.
  void SetLines(const TStrings* lines);
  CStringList* Lines() const { return lines_.get(); }

  // Entity-decoded through the context unless the attribute name holds
  // "base64" in any case.
  void DoAttribute(const std::string& tagName, const std::string& attributeName, const std::string& value);

 protected:
  CMLContext* UsedContext() const;

 private:
  TOwned<CStringList> lines_;
};

class CSimpleXmlParser : public CXmlParser {
  DELPHI_COMPONENT_CLASS(CSimpleXmlParser, CXmlParser)

 public:
  using CXmlParser::CXmlParser;

  std::function<void(CXmlParser*, const std::string& text, void* data)> OnXmlDeclaration;
  std::function<void(CXmlParser*, const std::string& name, void* data)> OnDocType;
  std::function<void(CXmlParser*)> OnDocTypeEnd;
  std::function<void(CXmlParser*, const std::string& name, const std::string& content)> OnElementDeclaration;
  std::function<void(CXmlParser*, const std::string& text, void* data)> OnComment;

  int LineNumber() const { return line_; }
  int Position() const { return position_; }

 protected:
  void DoExecute() override;

 private:
  [[noreturn]] void Fail(int code, const std::string& a = {}, const std::string& b = {}) const;
  void ParseLine(const std::string& s);
  // At "<": answers the index to go on from.
  std::size_t OpenAngle(const std::string& s, std::size_t p);
  std::size_t CloseTag(const std::string& token, std::size_t next);
  void CheckExpected(char c) const;
  void CheckName(const std::string& name) const;
  void ParseAttributes(const std::string& tagName, const std::string& text);
  void Deeper();
  bool InContent() const { return state_ == 0 || state_ == 3; }

  // Per run.
  int line_ = 0;
  int position_ = 0;
  int depth_ = 0;
  int state_ = 0;  // 0 content, 1 XML declaration, 2 document type, 3 after it
  bool xmlDeclarationSeen_ = false, docTypeSeen_ = false, inSubset_ = false, inElementDeclaration_ = false,
       inElementContent_ = false, rootOpen_ = false, inComment_ = false;
  std::vector<std::pair<int, std::string>> openTags_;
  std::string pending_, lastToken_, tagName_, declaredElement_, contentModel_;
  char expected_ = 0;
  int rootDepth_ = 0;
  bool nameCheck_ = false;
};

}  // namespace fw6
