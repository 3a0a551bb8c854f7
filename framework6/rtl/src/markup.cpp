/*
 * Decodes character entities in text and holds the naming rules and the tag tree used for markup.
 * DecodeEntities copies text through, replacing five named entities and decimal references "&#n;"
 * with one character each. CMLContext compares and strips element names according to its
 * CaseSensitive and ElementPrefix settings. CMLTag is a node holding a name, a value, an attribute
 * list of "name=value" strings and an owned list of child tags.
 */
#include "framework6/rtl/markup.h"

#include "delphi/text_utils.h"

namespace fw6 {

namespace {

struct Entity {
  const char* text;
  char value;
};
// Matched case-sensitively in this order; "&nbsp;" becomes an ordinary space.
constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}};

// The code of "&#n;" at i (1..255) and the position after it; false otherwise.
bool DecimalReference(const std::string& text, std::size_t i, int& code, std::size_t& next) {
  const auto semicolon = text.find(';', i + 2);
  // Allows one to three characters between "&#" and ';'; e.g. "&#65;" at i finds the semicolon at
  // i+4, giving code 65 and next i+5, while "&#1000;" fails.
  if (semicolon == std::string::npos || semicolon == i + 2 || semicolon - i - 2 > 3) return false;
  code = 0;
  for (std::size_t k = i + 2; k < semicolon; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    code = code * 10 + (text[k] - '0');
  }
  // So "&#0;" and "&#256;" stay as text.
  if (code < 1 || code > 255) return false;
  next = semicolon + 1;
  return true;
}

}  // namespace

std::string DecodeEntities(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Once one "&#" fails to read as a reference, every later "&#" in the same text is copied
  // unchanged.
  bool references = true;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool matched = false;
    for (const Entity& e : kEntities)
      if (text.compare(i, std::char_traits<char>::length(e.text), e.text) == 0) {
        out += e.value;
        i += std::char_traits<char>::length(e.text);
        matched = true;
        break;
      }
    if (matched) continue;
    if (references && text.compare(i, 2, "&#") == 0) {
      int code = 0;
      std::size_t next = 0;
      if (DecimalReference(text, i, code, next)) {
        out += char(code);
        i = next;
        continue;
      }
      references = false;
    }
    // An unmatched '&' is copied alone and scanning resumes at the next character.
    out += text[i++];
  }
  return out;
}

std::string CMLContext::RemovePrefix(const std::string& name) const {
  // Drops as many leading characters as the prefix has; e.g. prefix "x:" with "x:item" gives
  // "item", and a name no longer than the prefix gives "".
  return ElementPrefix.size() >= name.size() ? std::string() : name.substr(ElementPrefix.size());
}

int CMLContext::CompareNames(const std::string& a, const std::string& b) const {
  const int c = CaseSensitive ? delphi::CompareStr(a, b) : delphi::CompareText(a, b);
  // Reduces any comparison result to -1, 0 or 1.
  return (c > 0) - (c < 0);
}

CMLTag::CMLTag(std::int32_t context)
    : context_(context), attributes_(New<CStringList>()), children_(New<CObjectList>()) {}

CMLTag::~CMLTag() = default;

CMLTag* CMLTag::AddChild() {
  CMLTag* child = CreateChild();
  children_->AddObject(child);
  return child;
}

void CMLTag::AddAttribute(const std::string& name, const std::string& value, char quote) {
  // A zero quote writes name=value unquoted; with '"' it writes name="value".
  attributes_->Add(quote ? name + "=" + quote + value + quote : name + "=" + value);
}

void CMLTag::Clear() {
  Name.clear();
  Value = Variant();
  attributes_->Clear();
  children_->ClearObjects();
}

int CMLTag::IndexOfChild(const std::string& name, bool caseSensitive) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (caseSensitive ? Child(i)->Name == name : delphi::SameText(Child(i)->Name, name)) return i;
  return -1;
}

}  // namespace fw6
