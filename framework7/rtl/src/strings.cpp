/*
 * Provides string helpers for CString objects and plain text: case-insensitive equality and
 * comparison, searching, substrings and line-break escaping.
 */
#include "framework7/rtl/strings.h"

#include "fwformats/string_hash.h"
#include "delphi/conversions.h"
#include "framework7/rtl/diagnostics.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

void* CString::FindInterface(const TGUID& iid) {
  if (iid == IComparable::IID) return static_cast<IComparable*>(this);
  return CInterfacedObject::FindInterface(iid);
}

bool CString::Equals(IObject* other) {
  if (!other) return false;
  TObject* obj = other->GetObject();
  if (obj == this) return true;
  const auto* s = dynamic_cast<const CString*>(obj);
  // Equality ignores case, and an object that is not a CString is never equal.
  return s && SameText(s->text_, text_);
}

int CString::CompareTo(IObject* other) {
  TObject* obj = other ? other->GetObject() : nullptr;
  CTrace::AssertInherits(CString::ClassType(), obj);
  return CompareText(text_, static_cast<CString*>(obj)->text_);
}

std::int32_t CString::HashCode(const std::string& text) { return fwformats::StringHashCode(text); }

std::string CString::ExtractValue(const std::string& text) {
  const auto eq = text.find('=');
  // Returns the text after the first '=': "a=b=c" gives "b=c", and text with no '=' gives empty
  // text.
  return eq == std::string::npos ? std::string() : text.substr(eq + 1);
}

int CString::PosText(const std::string& subText, const std::string& text) { return fw7::PosText(subText, text); }

// Positions are 1-based and inclusive and are clamped to the text. SubString("hello", 2, 4) is
// "ell", and a to below from gives empty text.
std::string CString::SubString(const std::string& text, int from, int to) {
  if (from < 1) from = 1;
  if (to > int(text.size())) to = int(text.size());
  if (to < from) return {};
  return text.substr(std::size_t(from - 1), std::size_t(to - from + 1));
}

int CString::CharCode(const std::string& text) { return text.empty() ? 0 : static_cast<unsigned char>(text[0]); }

std::string CString::EscapeLineBreaks(const std::string& text, const std::string& replacement) {
  // CRLF is replaced before lone CR, so a pair becomes one replacement, and a lone LF is kept.
  // Unescaping turns every replacement into CRLF, including one that was already in the text.
  return StringReplaceAll(StringReplaceAll(text, "\r\n", replacement), "\r", replacement);
}

std::string CString::UnescapeLineBreaks(const std::string& text, const std::string& replacement) {
  return StringReplaceAll(text, replacement, "\r\n");
}

std::string JoinText(const std::string& first, const std::string& separator, const std::string& second) {
  if (second.empty()) return first;
  return first.empty() ? second : first + separator + second;
}

int PosText(const std::string& subText, const std::string& text) {
  if (subText.empty()) return 0;
  const auto at = UpperCase(text).find(UpperCase(subText));
  // Gives a 1-based position found without regard to case, or 0 for no match or an empty subText.
  return at == std::string::npos ? 0 : int(at) + 1;
}

double StrToFloatDef(const std::string& text, double defaultValue) {
  double v;
  return TryStrToFloat(text, v) ? v : defaultValue;
}

std::string FloatFormatMask(bool zeroDigits, int count, const std::string& separator) {
  const char digit = zeroDigits ? '0' : '#';
  // E.g. (true, 2, ".") gives "0.00" and (false, 3, ",") gives "#,###". A negative count adds no
  // digits.
  return std::string(1, digit) + separator + std::string(std::size_t(count > 0 ? count : 0), digit);
}

}  // namespace fw7
