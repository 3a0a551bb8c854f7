/*
 * Splits a string into tokens at any of a set of delimiter characters, once, right after
 * construction. The tokens are then handed out either through HasMoreTokens and NextToken, or
 * through the IIterator pair Reset and MoveNext, which copies each token into the owned CString
 * current_. Both paths share index_, the position of the last token handed out, where -1 means
 * none yet. Line breaks inside a token are stored as a marker and turned back into CR LF on the
 * way out.
 */
#include "framework7/rtl/tokenizer.h"

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {
const char* const kEscapedLineBreak = "\\n;";
bool IsLineBreakChar(char c) { return c == '\r' || c == '\n'; }
}  // namespace

CStringTokenizer::CStringTokenizer(std::string text, std::string delimiters, bool returnDelimiters)
    : text_(std::move(text)), delimiters_(std::move(delimiters)), returnDelimiters_(returnDelimiters),
      current_(New<CString>()) {}

CStringTokenizer::~CStringTokenizer() { FreeDeleter{}(current_); }

void CStringTokenizer::AfterConstruction() {
  CInterfacedObject::AfterConstruction();
  Tokenize();
}

void* CStringTokenizer::FindInterface(const TGUID& iid) {
  if (iid == IIterator::IID) return static_cast<IIterator*>(this);
  return CInterfacedObject::FindInterface(iid);
}

void CStringTokenizer::Tokenize() {
  tokens_.Clear();
  const std::string& r = text_;
  std::size_t start = 0;  // R is r[start..]
  // Every token passes through add, which replaces CR LF first and then any lone CR with the
  // marker. NextToken turns each marker into CR LF, so a lone CR comes back as CR LF.
  auto add = [this](std::string token) {
    tokens_.Add(StringReplaceAll(StringReplaceAll(token, "\r\n", kEscapedLineBreak), "\r", kEscapedLineBreak));
  };
  while (start < r.size()) {
    const std::size_t found = r.find_first_of(delimiters_, start);
    if (found == std::string::npos) {
      add(r.substr(start));
      break;
    }
    std::size_t i = found;  // 0-based index of the delimiter in r
    // With returnDelimiters_ the token keeps its delimiter at the end: for "a,b" the first token
    // is "a," instead of "a".
    add(r.substr(start, (returnDelimiters_ ? i + 1 : i) - start));
    const char delimiter = r[i];
    // A run of the same delimiter counts once; so does a CR LF pair.
    while (i + 1 < r.size() &&
           (r[i + 1] == delimiter || (IsLineBreakChar(r[i + 1]) && IsLineBreakChar(delimiter))))
      ++i;
    // A delimiter run at the very end yields a trailing empty token: "a," gives "a" and "". A
    // leading delimiter likewise gives an empty first token.
    if (i + 1 == r.size()) add({});
    start = i + 1;
  }
  // Tokenizing again rewinds, so the next NextToken returns the first token.
  index_ = -1;
}

bool CStringTokenizer::HasMoreTokens() const { return tokens_.Count() > 0 && index_ + 1 < tokens_.Count(); }

std::string CStringTokenizer::NextToken() {
  if (index_ + 1 >= tokens_.Count()) throw CNoSuchElementException(res::SElementNotFound);
  ++index_;
  return StringReplaceAll(tokens_.Get(index_), kEscapedLineBreak, "\r\n");
}

void CStringTokenizer::Reset() {
  index_ = -1;
  current_->SetText({});
}

bool CStringTokenizer::MoveNext() {
  if (HasMoreTokens()) {
    current_->SetText(NextToken());
    return true;
  }
  current_->SetText({});
  return false;
}

}  // namespace fw7
