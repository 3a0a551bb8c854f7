/*
 * Static text helpers, together with a comparable string object that ignores case. Positions count
 * from 1, with 0 meaning not found. Name=value items split at the first '=', and line breaks are
 * normalised to CR LF. CompareByKind lets searching compare whole items, their name or value
 * parts, or their integer or float readings.
 */
#include "framework6/rtl/strings.h"

#include <cmath>
#include <limits>

#include "delphi/conversions.h"
#include "delphi/text_utils.h"
#include "fwformats/string_hash.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {

using delphi::UpperCase;

void* CString::FindInterface(const TGUID& iid) {
  // Exposes IComparable and ICloneable, and defers other IDs to CObject.
  if (iid == IComparable::IID) return static_cast<IComparable*>(this);
  if (iid == ICloneable::IID) return static_cast<ICloneable*>(this);
  return CObject::FindInterface(iid);
}

// Equal when the other object is a CString whose text matches, ignoring case.
bool CString::Equals(IObject* other) {
  if (!other) return false;
  if (other->GetObject() == this) return true;
  auto* s = dynamic_cast<CString*>(other->GetObject());
  return s && delphi::SameText(s->text_, text_);
}

int CString::CompareTo(IObject* other) {
  TObject* obj = other ? other->GetObject() : nullptr;
  // CheckClass is given the other object before the cast; the comparison ignores case.
  CheckClass(CString::ClassType(), obj);
  return delphi::CompareText(text_, static_cast<CString*>(obj)->text_);
}

std::int32_t CString::HashCode(const std::string& text) { return fwformats::StringHashCode(text); }

// Both sides are uppercased, so the search ignores case.
int CString::PosText(const std::string& sub, const std::string& text) { return PosFrom(1, UpperCase(sub), UpperCase(text)); }

int CString::PosFrom(int from, const std::string& sub, const std::string& text) {
  if (from < 1) from = 1;
  // from counts from 1 and is clamped to 1; PosFrom(3, "b", "abcb") starts at the third character
  // and returns 4.
  if (sub.empty() || std::size_t(from - 1) > text.size()) return 0;
  const auto at = text.find(sub, std::size_t(from - 1));
  return at == std::string::npos ? 0 : int(at) + 1;
}

// Returns the index of the first entry found inside text, ignoring case, or -1 when none is.
int CString::FirstIndexContaining(const std::vector<std::string>& texts, const std::string& text) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (PosText(texts[i], text) > 0) return int(i);
  return -1;
}

int CString::Compare(const std::string& a, const std::string& b, bool caseSensitive) {
  return caseSensitive ? delphi::CompareStr(a, b) : delphi::CompareText(a, b);
}

namespace {

template <class T>
int Sign(T v) {
  return (v > 0) - (v < 0);
}

// Whole numbers compare without a subtraction that could overflow.
int CompareWhole(const std::string& a, const std::string& b) {
  std::int32_t x = 0, y = 0;
  // Text that is not an integer counts as the largest integer, so such items sort last.
  if (!delphi::TryStrToInt(a, x)) x = std::numeric_limits<std::int32_t>::max();
  if (!delphi::TryStrToInt(b, y)) y = std::numeric_limits<std::int32_t>::max();
  return Sign(std::int64_t(x) - y);
}

// The rounded difference; only its sign when it does not fit 32 bits.
int CompareFloat(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  // Unparsable or NaN input counts as the largest double.
  if (!delphi::TryStrToFloat(a, x) || std::isnan(x)) x = std::numeric_limits<double>::max();
  if (!delphi::TryStrToFloat(b, y) || std::isnan(y)) y = std::numeric_limits<double>::max();
  // Rounding to the nearest whole number makes close values equal: 1.2 against 1.0 gives 0, and
  // 3.0 against 1.6 gives 1.
  const double d = std::nearbyint(x - y);
  if (d >= -2147483648.0 && d <= 2147483647.0) return int(d);
  return Sign(d);
}

}  // namespace

int CString::CompareByKind(const std::string& a, const std::string& b, bool caseSensitive, int kind) {
  switch (kind) {
    // Kinds 1 and 2 compare the name or value part, and kinds 3 and 4 the integer or float
    // reading; any other kind compares the whole text.
    case 1: return Compare(NamePart(a), NamePart(b), caseSensitive);
    case 2: return Compare(ValuePart(a), ValuePart(b), caseSensitive);
    case 3: return CompareWhole(a, b);
    case 4: return CompareFloat(a, b);
    default: return Compare(a, b, caseSensitive);
  }
}

std::string CString::MakeNameValue(const std::string& name, const std::string& value) { return name + "=" + value; }

std::string CString::NamePart(const std::string& item) {
  // Split at the first '='; without one, the whole item is the name and the value is empty.
  const auto at = item.find('=');
  return at == std::string::npos ? item : item.substr(0, at);
}

std::string CString::ValuePart(const std::string& item) {
  const auto at = item.find('=');
  return at == std::string::npos ? std::string() : item.substr(at + 1);
}

// Bounds count from 1, are inclusive and are clamped to the text: CopyRange("hello", 2, 4) is
// "ell", and an empty range gives empty text.
std::string CString::CopyRange(const std::string& text, int from, int to) {
  if (from < 1) from = 1;
  if (to > int(text.size())) to = int(text.size());
  if (to < from) return {};
  return text.substr(std::size_t(from - 1), std::size_t(to - from + 1));
}

// Positions a and b themselves are excluded: Between("[ab]", 1, 4) is "ab".
std::string CString::Between(const std::string& text, int a, int b) { return CopyRange(text, a + 1, b - 1); }

double CString::FloatDef(const std::string& text, double defaultValue) {
  double v = 0;
  return delphi::TryStrToFloat(text, v) ? v : defaultValue;
}

bool CString::IsFloat(const std::string& text) {
  double v = 0;
  return delphi::TryStrToFloat(text, v);
}

char CString::FirstChar(const std::string& text) { return text.empty() ? '\0' : text.front(); }
char CString::LastChar(const std::string& text) { return text.empty() ? '\0' : text.back(); }

void CString::SplitToList(const std::string& text, const std::string& separators, TStrings& list) {
  // Each separator character becomes a line break before the list splits the text.
  std::string lines = text;
  for (char& c : lines)
    if (separators.find(c) != std::string::npos) c = '\n';
  list.SetTextStr(lines);
}

void CString::SetListText(const std::string& text, TStrings& list, const std::string& lineSeparator) {
  // Any other separator is replaced by CR LF first.
  list.SetTextStr(lineSeparator == "\r\n" || lineSeparator.empty() ? text
                                                                   : delphi::StringReplaceAll(text, lineSeparator, "\r\n"));
}

std::string CString::EncodeLineBreaks(const std::string& text, const std::string& replacement) {
  // CR LF pairs are replaced before lone CRs, so a pair yields one replacement rather than two;
  // lone LFs are kept.
  return delphi::StringReplaceAll(delphi::StringReplaceAll(text, "\r\n", replacement), "\r", replacement);
}

std::string CString::DecodeLineBreaks(const std::string& text, const std::string& pattern) {
  // An empty pattern leaves the text as it is.
  return pattern.empty() ? text : delphi::StringReplaceAll(text, pattern, "\r\n");
}

std::string CString::NormalizeLineBreaks(const std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  // Every CR LF, LF and CR first becomes CR and then CR LF: a LF b CR LF c becomes a CR LF b CR LF
  // c.
  std::string t = delphi::StringReplaceAll(text, "\r\n", "\r");
  t = delphi::StringReplaceAll(t, "\n", "\r");
  return delphi::StringReplaceAll(t, "\r", "\r\n");
}

std::string CString::AppendWithSeparator(const std::string& text, const std::string& separator, const std::string& item) {
  // An empty item leaves text unchanged, and no separator is added before the first item.
  if (item.empty()) return text;
  return text.empty() ? item : text + separator + item;
}

// Each end is removed independently, so a text with only the opening mark loses just that mark.
std::string CString::Unquote(const std::string& text, char opening, char closing) {
  std::string result = text;
  if (!result.empty() && result.front() == opening) result.erase(0, 1);
  if (!result.empty() && result.back() == closing) result.pop_back();
  return result;
}

std::string CString::Enclose(const std::string& text, const std::string& left, const std::string& right,
                             bool onlyWhenMissing) {
  // With onlyWhenMissing, each side is added only if it is absent: enclosing "x in quotes gives
  // "x".
  const bool addLeft = !onlyWhenMissing || text.compare(0, left.size(), left) != 0;
  const bool addRight = !onlyWhenMissing || text.size() < right.size() ||
                        text.compare(text.size() - right.size(), right.size(), right) != 0;
  return (addLeft ? left : std::string()) + text + (addRight ? right : std::string());
}

std::string CString::Truncate(const std::string& text, int maxLength) {
  // A zero or negative length gives empty text.
  return maxLength <= 0 ? std::string() : text.substr(0, std::size_t(maxLength));
}

std::string CString::KeepChars(const std::string& text, const std::string& set) {
  std::string out;
  for (char c : text)
    if (set.find(c) != std::string::npos) out += c;
  return out;
}

std::string CString::RemoveChars(const std::string& text, const std::string& set) {
  std::string out;
  for (char c : text)
    if (set.find(c) == std::string::npos) out += c;
  return out;
}

std::string CString::KeepLettersAndDigits(const std::string& text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

std::string CString::KeepDigits(const std::string& text) { return KeepChars(text, "0123456789"); }

std::string CString::TrimRightChars(const std::string& text, const std::string& set) {
  std::size_t end = text.size();
  while (end > 0 && set.find(text[end - 1]) != std::string::npos) --end;
  return text.substr(0, end);
}

// Trims spaces around each name while the '=' and the value stay untouched; items without '=' are
// skipped.
void CString::TrimNames(TStrings& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::string item = list.Get(i);
    const auto at = item.find('=');
    if (at == std::string::npos) continue;
    std::string name = item.substr(0, at);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    list.Put(i, name + item.substr(at));
  }
}

}  // namespace fw6
