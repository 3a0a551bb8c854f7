/*
 * Parses XML held as lines of text and reports what it finds through events: the XML declaration,
 * DOCTYPE, element declarations, comments, start and end tags, and attributes. DoExecute resets
 * all state and feeds each line to ParseLine, which dispatches on structural characters and leaves
 * the rest in pending_. OpenAngle and CloseTag handle what follows "<", "/>" and "</". Shared
 * fields carry the context from character to character: state_ (1 inside the XML declaration, 2
 * inside DOCTYPE, 3 after it), depth_, the stack of open tags, the last structural token and any
 * character that must come next. Attribute values are decoded through the parser's context, or the
 * shared default context when none is set.
 */
#include "framework6/rtl/xml.h"

#include <cstring>

#include "delphi/format.h"
#include "delphi/text_utils.h"

namespace fw6 {

using delphi::Format;
using delphi::Trim;

namespace {
CXmlContext* defaultContext = nullptr;
}  // namespace

CXmlContext* DefaultXmlContext() {
  // Created lazily on first use, and shared by every parser that has no context of its own.
  if (!defaultContext) defaultContext = New<CXmlContext>();
  return defaultContext;
}

// The pointer is cleared before the free, so a later DefaultXmlContext call creates a new context.
void FinalizeXmlUnit() {
  CXmlContext* context = defaultContext;
  defaultContext = nullptr;
  Free(context);
}

CXmlParser::CXmlParser(TComponent* owner) : CExecutableComponent(owner), lines_(New<CStringList>()) {}

void CXmlParser::SetLines(const TStrings* lines) {
  lines_->Clear();
  if (lines) lines_->Assign(lines);
}

CMLContext* CXmlParser::UsedContext() const { return Context ? Context : DefaultXmlContext(); }

void CXmlParser::DoAttribute(const std::string& tagName, const std::string& attributeName, const std::string& value) {
  if (!OnAttribute) return;
  // Attributes whose name contains "base64", in any case, are passed on undecoded.
  const bool raw = delphi::LowerCase(attributeName).find("base64") != std::string::npos;
  OnAttribute(this, tagName, attributeName, raw ? value : UsedContext()->Decode(value));
}

namespace {

// Indexed by the code passed to Fail. Entry 0 stays empty, because Fail builds the depth message
// itself.
const char* const kMessages[] = {
    "",
    "White space is not allowed at this location.",
    "Invalid XML declaration.",
    "Could not have multiple DOCTYPE declarations.",
    "Invalid character",
    "The character '%s' was expected.",
    "Could not have a DTD declaration outside of a DTD.",
    "A name was started with an invalid character.",
    "Invalid name '%s'",
    "End tag '%s' does not match the start tag '%s'",
    "A string literal was expected, but no opening quote character was found.",
    "Missing equals sign between attribute and attribute value.",
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Ends(char c) { return c == '\t' || c == ' ' || c == '/' || c == '<' || c == '>'; }

}  // namespace

// Appends the 1-based line and column of the character being parsed. Messages without placeholders
// ignore a and b.
void CSimpleXmlParser::Fail(int code, const std::string& a, const std::string& b) const {
  std::string message = code == 0 ? "Elements are nested deeper than " + std::to_string(kMaxDepth) + " levels."
                                  : Format(kMessages[code], a, b);
  throw CXmlParseException(message + " " + Format("Line %d, Position %d", line_, position_));
}

void CSimpleXmlParser::CheckExpected(char c) const {
  // While a character is expected, any other structural character fails with "The character 'x'
  // was expected".
  if (expected_ && expected_ != c) Fail(5, std::string(1, expected_));
}

void CSimpleXmlParser::CheckName(const std::string& name) const {
  // The first character must be an ASCII letter, a tab or a space, and no space may follow
  // anywhere in the name.
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '\t' || name[0] == ' ')) Fail(7);
  if (name.find(' ') != std::string::npos) Fail(8, name);
}

void CSimpleXmlParser::Deeper() {
  // depth_ counts the open XML declaration, DOCTYPE, internal subset and element declarations as
  // well as open elements, and every one of these shares the kMaxDepth limit.
  if (++depth_ > kMaxDepth) Fail(0);
}

void CSimpleXmlParser::DoExecute() {
  // Clearing everything here lets one parser run again over new lines.
  line_ = position_ = depth_ = state_ = 0;
  xmlDeclarationSeen_ = docTypeSeen_ = inSubset_ = inElementDeclaration_ = inElementContent_ = rootOpen_ =
      inComment_ = false;
  openTags_.clear();
  pending_.clear();
  lastToken_.clear();
  tagName_.clear();
  declaredElement_.clear();
  contentModel_.clear();
  expected_ = 0;
  rootDepth_ = 0;
  nameCheck_ = false;
  const int count = Lines()->Count();
  for (int i = 0; i < count; ++i) {
    line_ = i + 1;
    ParseLine(Lines()->Get(i));
    // Line breaks are put back after each line, so comment text and declarations spanning several
    // lines keep them.
    pending_ += "\r\n";
    ShowProgress(line_, count);
  }
  // Depth left over at the end means some construct was never closed, and it is reported as a
  // missing ">".
  if (depth_ != 0) Fail(5, ">");
  if (expected_) Fail(5, std::string(1, expected_));
}

void CSimpleXmlParser::ParseLine(const std::string& s) {
  std::size_t p = 0;
  while (p < s.size()) {
    // position_ is a 1-based column, kept current for error messages.
    position_ = static_cast<int>(p) + 1;
    const char c = s[p];
    // Inside a comment only its end counts.
    if (inComment_) {
      // Text up to "-->" collects in pending_, even across lines, and is reported whole when the
      // comment ends.
      if (s.compare(p, 3, "-->") == 0) {
        if (OnComment) OnComment(this, pending_, nullptr);
        inComment_ = false;
        pending_.clear();
        p += 3;
      } else {
        pending_ += c;
        ++p;
      }
      continue;
    }
    // After <!DOCTYPE or <!ELEMENT, the first character that is not a tab or space must be a
    // letter.
    if (nameCheck_ && c != '\t' && c != ' ') {
      if (!IsAsciiLetter(c)) Fail(7);
      nameCheck_ = false;
    }
    switch (c) {
      case '<':
        p = OpenAngle(s, p);
        continue;
      case '>':
        CheckExpected('>');
        // "?>" ends the XML declaration, and the trailing "?" is dropped from the reported text.
        if (p > 0 && s[p - 1] == '?') {
          if (state_ != 1) Fail(2);
          if (OnXmlDeclaration) OnXmlDeclaration(this, Trim(pending_.substr(0, pending_.size() - 1)), nullptr);
          state_ = 0;
          --depth_;
          pending_.clear();
        } else if (lastToken_ == "]") {
          if (OnDocTypeEnd) OnDocTypeEnd(this);
          state_ = 3;
          --depth_;
          expected_ = 0;
        } else if (lastToken_ == ")") {
          if (OnElementDeclaration) OnElementDeclaration(this, declaredElement_, contentModel_);
          inElementDeclaration_ = false;
          --depth_;
          expected_ = 0;
        } else if (lastToken_ == "<" && !Trim(pending_).empty()) {
          ParseAttributes(tagName_, Trim(pending_));
          pending_.clear();
        }
        lastToken_ = ">";
        ++p;
        continue;
      case '/':
        CheckExpected('/');
        // "/>" closes an empty element only in content, and CloseTag resumes parsing after the two
        // characters.
        if (p + 1 < s.size() && s[p + 1] == '>' && InContent()) {
          p = CloseTag("/>", p + 2);
          continue;
        }
        break;
      case '-':
        CheckExpected('-');
        break;
      case '[':
        // Brackets and parentheses have structural meaning only inside a DOCTYPE. Anywhere else
        // they are ordinary text.
        if (state_ != 2) break;
        CheckExpected('[');
        if (lastToken_ != "<!DOCTYPE") Fail(4);
        CheckName(Trim(pending_));
        if (OnDocType) OnDocType(this, Trim(pending_), nullptr);
        inSubset_ = true;
        Deeper();
        pending_.clear();
        lastToken_ = "[";
        ++p;
        continue;
      case ']':
        if (state_ != 2) break;
        CheckExpected(']');
        inSubset_ = false;
        --depth_;
        pending_.clear();
        expected_ = '>';
        lastToken_ = "]";
        ++p;
        continue;
      case '(':
        if (state_ != 2) break;
        CheckExpected('(');
        if (lastToken_ != "<!ELEMENT") Fail(4);
        declaredElement_ = Trim(pending_);
        CheckName(declaredElement_);
        inElementContent_ = true;
        Deeper();
        // The content model starts here.
        pending_.clear();
        lastToken_ = "(";
        ++p;
        continue;
      case ')':
        if (state_ != 2) break;
        CheckExpected(')');
        contentModel_ = Trim(pending_);
        inElementContent_ = false;
        --depth_;
        expected_ = '>';
        lastToken_ = ")";
        ++p;
        continue;
      default:
        break;
    }
    pending_ += c;
    ++p;
  }
}

std::size_t CSimpleXmlParser::OpenAngle(const std::string& s, std::size_t p) {
  CheckExpected('<');
  // A "<" at the very end of a line has no name after it, which is reported as misplaced white
  // space.
  if (p + 1 == s.size()) Fail(1);
  std::size_t q = p + 1;
  while (q < s.size() && !Ends(s[q])) ++q;
  // A "/" right after "<" starts an end tag's name.
  if (q == p + 1 && s[q] == '/') {
    ++q;
    while (q < s.size() && !Ends(s[q])) ++q;
  }
  // The name runs to the first tab, space, "/", "<" or ">". For "</b>" it is "/b", since a "/"
  // right after "<" is taken into it.
  const std::string name = s.substr(p + 1, q - p - 1);
  const std::string token = "<" + name;
  // Only the XML declaration is matched case-insensitively. Each return value skips the keyword
  // just matched, such as 5 characters for "<?xml".
  if (delphi::SameText(token, "<?xml")) {
    if (xmlDeclarationSeen_) Fail(2);
    xmlDeclarationSeen_ = true;
    state_ = 1;
    Deeper();
    pending_.clear();
    return p + 5;
  }
  if (token == "<!DOCTYPE") {
    if (docTypeSeen_) Fail(3);
    docTypeSeen_ = true;
    state_ = 2;
    Deeper();
    nameCheck_ = true;
    pending_.clear();
    lastToken_ = token;
    return p + 9;
  }
  if (token == "<!ELEMENT") {
    if (state_ != 2) Fail(6);
    inElementDeclaration_ = true;
    Deeper();
    nameCheck_ = true;
    pending_.clear();
    lastToken_ = token;
    return p + 9;
  }
  if (s.compare(p, 4, "<!--") == 0) {
    inComment_ = true;
    pending_.clear();
    return p + 4;
  }
  // The end tag is rebuilt as "</name>" only when ">" directly follows the name, so "</b >" fails
  // to match.
  if (InContent() && !name.empty() && name[0] == '/') {
    const bool closed = q < s.size() && s[q] == '>';
    return CloseTag("</" + name.substr(1) + (closed ? ">" : ""), closed ? q + 1 : q);
  }
  if (InContent()) {
    CheckName(name);
    // A stray declaration end lowers the depth without closing an element:
    // the elements still open are held to the same limit.
    if (openTags_.size() >= static_cast<std::size_t>(kMaxDepth)) Fail(0);
    Deeper();
    // The first element opened records its depth, so CloseTag can tell when the root element
    // closes.
    if (!rootOpen_ && openTags_.empty() && rootDepth_ == 0) {
      rootOpen_ = true;
      rootDepth_ = depth_;
    }
    openTags_.emplace_back(depth_, name);
    tagName_ = name;
    if (OnStartTag) OnStartTag(this, name, nullptr);
    pending_.clear();
    lastToken_ = "<";
    if (q < s.size() && s[q] == '>') {
      lastToken_ = ">";
      return q + 1;
    }
    return q;
  }
  // Any other "<", such as one outside content, is kept as plain text in pending_.
  lastToken_ = "<";
  pending_ += '<';
  return p + 1;
}

std::size_t CSimpleXmlParser::CloseTag(const std::string& token, std::size_t next) {
  // A close with nothing open has nothing to match.
  if (openTags_.empty()) Fail(9, token, "");
  // The innermost open tag is matched. "/>" closes it whatever its name, and any other token must
  // equal "</name>", ignoring case.
  const std::string open = openTags_.back().second;
  if (token != "/>" && !delphi::SameText(token, "</" + open + ">")) Fail(9, token, open);
  std::string text = Trim(pending_);
  // Attribute text collected before "/>" may end with ">", which is removed before parsing.
  if (!text.empty() && text.back() == '>') text.pop_back();
  if (!text.empty()) ParseAttributes(open, text);
  if (OnEndTag) OnEndTag(this, open, nullptr);
  openTags_.pop_back();
  // The root is closed when the depth falls back to the level recorded when it opened.
  if (rootOpen_ && depth_ == rootDepth_) rootOpen_ = false;
  --depth_;
  pending_.clear();
  lastToken_ = ">";
  return next;
}

void CSimpleXmlParser::ParseAttributes(const std::string& tagName, const std::string& text) {
  if (!OnAttribute) return;
  const char quote = UsedContext()->QuoteChar;
  // Text with no quote character is reported as one attribute named after the tag. Text with a
  // quote but no "=" is reported as one unnamed attribute.
  if (text.find(quote) == std::string::npos) {
    DoAttribute(tagName, tagName, text);
    return;
  }
  if (text.find('=') == std::string::npos) {
    DoAttribute(tagName, "", text);
    return;
  }
  std::string rest = text;
  while (!rest.empty()) {
    const std::size_t eq = rest.find('=');
    if (eq == std::string::npos) Fail(11);
    const std::string name = Trim(rest.substr(0, eq));
    CheckName(name);
    std::size_t i = eq + 1;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i >= rest.size() || rest[i] != quote) Fail(10);
    const std::size_t close = rest.find(quote, i + 1);
    if (close == std::string::npos) Fail(10);
    DoAttribute(tagName, name, rest.substr(i + 1, close - i - 1));
    // One character after the closing quote is skipped before trimming: for a="1" b="2" the value
    // "1" is reported, and b="2" is parsed next.
    rest = close + 2 < rest.size() ? Trim(rest.substr(close + 2)) : std::string();
  }
}

}  // namespace fw6
