/*
 * Splits text into tokens when constructed and then hands them out one at a time, both through
 * NextToken and through the IEnumeration form of Reset, MoveNext and the current_ string. Line
 * breaks inside tokens are stored encoded and are decoded only as each token is returned.
 */
#include "framework6/rtl/tokenizer.h"

#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"

namespace fw6 {

namespace {
const char kLineBreakCode[] = "\\n;";
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
}  // namespace

// Runs of the same delimiter count as one, and CR and LF merge when the delimiter is itself a line
// break. "a,,b," with "," gives "a", "b" and a final empty token.
CStringTokenizer::CStringTokenizer(const std::string& text, bool keepDelimiters, const std::string& delimiters)
    : current_(New<CString>()) {
  std::string rest = text;
  while (!rest.empty()) {
    const auto i = rest.find_first_of(delimiters);
    if (i == std::string::npos) {
      tokens_.push_back(CString::EncodeLineBreaks(rest, kLineBreakCode));
      break;
    }
    // With keepDelimiters the delimiter stays as the last character of the token.
    tokens_.push_back(CString::EncodeLineBreaks(rest.substr(0, keepDelimiters ? i + 1 : i), kLineBreakCode));
    const char delimiter = rest[i];
    std::size_t next = i + 1;
    while (next < rest.size() && (rest[next] == delimiter || (IsLineBreak(rest[next]) && IsLineBreak(delimiter)))) ++next;
    // A delimiter that ends the text adds one empty token, so a trailing separator stays visible.
    if (next == rest.size()) tokens_.emplace_back();
    rest.erase(0, next);
  }
}

CStringTokenizer::~CStringTokenizer() { FreeDeleter{}(current_); }

std::string CStringTokenizer::NextToken() {
  if (!HasMoreTokens()) throw CNoSuchElementException();
  // The position is incremented before the read, so a position of -1 means nothing has been read
  // yet.
  return CString::DecodeLineBreaks(tokens_[std::size_t(++position_)], kLineBreakCode);
}

void* CStringTokenizer::FindInterface(const TGUID& iid) {
  if (iid == IEnumeration::IID) return static_cast<IEnumeration*>(this);
  return CObject::FindInterface(iid);
}

void CStringTokenizer::Reset() {
  // Rewinds to before the first token. The tokens themselves are kept, so the enumeration can be
  // walked again.
  position_ = -1;
  current_->SetText({});
}

bool CStringTokenizer::MoveNext() {
  if (!HasMoreTokens()) {
    current_->SetText({});
    return false;
  }
  current_->SetText(NextToken());
  return true;
}

}  // namespace fw6
