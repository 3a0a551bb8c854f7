// The string object and the framework's text routines (unit KuStrings), on
// 8-bit text with 1-based positions; comparisons that ignore case use ASCII
// case rules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework6/rtl/object.h"

namespace fw6 {

class CString : public CObject, public virtual IComparable, public virtual ICloneable {
  DELPHI_CLASS(CString, CObject)

 public:
  CString() = default;
  explicit CString(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }

  void* FindInterface(const TGUID& iid) override;
  // Same instance, or a CString with the same text ignoring case.
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override { return HashCode(text_); }
  std::string ToString() override { return text_; }
  TObject* Clone() override { return New<CString>(text_); }
  // Other must be a CString (class check); compares ignoring case.
  int CompareTo(IObject* other) override;

  // h := h * 31 + byte (32-bit, wrapping), then the absolute value.
  static std::int32_t HashCode(const std::string& text);
  static int PosText(const std::string& sub, const std::string& text);
  // The position of sub in text at or after from (1 = the whole text); 0 when absent.
  static int PosFrom(int from, const std::string& sub, const std::string& text);
  // The index of the first of texts that occurs in text ignoring case, -1 when none.
  static int FirstIndexContaining(const std::vector<std::string>& texts, const std::string& text);
  static int Compare(const std::string& a, const std::string& b, bool caseSensitive);
  // Kind 1 name parts, 2 value parts, 3 whole numbers, 4 floating-point
  // numbers (text that is no number is the largest value), else plain text.
  static int CompareByKind(const std::string& a, const std::string& b, bool caseSensitive, int kind);
  static std::string MakeNameValue(const std::string& name, const std::string& value);
  static std::string NamePart(const std::string& item);
  static std::string ValuePart(const std::string& item);
  // Characters from to to, inclusive.
  static std::string CopyRange(const std::string& text, int from, int to);
  // The characters strictly between positions a and b.
  static std::string Between(const std::string& text, int a, int b);
  static double FloatDef(const std::string& text, double defaultValue);
  static bool IsFloat(const std::string& text);
  static char FirstChar(const std::string& text);
  static char LastChar(const std::string& text);
  // Every separator character becomes a line break; the result is list's text.
  static void SplitToList(const std::string& text, const std::string& separators, TStrings& list);
  static void SetListText(const std::string& text, TStrings& list, const std::string& lineSeparator);
  // Every CR LF, then every remaining CR, becomes replacement.
  static std::string EncodeLineBreaks(const std::string& text, const std::string& replacement);
  static std::string DecodeLineBreaks(const std::string& text, const std::string& pattern);
  // CR LF, lone CR and lone LF all become CR LF.
  static std::string NormalizeLineBreaks(const std::string& text);
  static std::string AppendWithSeparator(const std::string& text, const std::string& separator, const std::string& item);
  static std::string Enclose(const std::string& text, const std::string& left, const std::string& right,
                             bool onlyWhenMissing);
  // The first character removed when it is opening, the last when it is
  // closing; each side on its own.
  static std::string Unquote(const std::string& text, char opening, char closing);
  static std::string Truncate(const std::string& text, int maxLength);
  static std::string KeepChars(const std::string& text, const std::string& set);
  static std::string RemoveChars(const std::string& text, const std::string& set);
  static std::string KeepLettersAndDigits(const std::string& text);
  static std::string KeepDigits(const std::string& text);
  static std::string TrimRightChars(const std::string& text, const std::string& set);
  // In every item with "=", the name part trimmed of blanks.
  static void TrimNames(TStrings& list);

 private:
  std::string text_;
};

}  // namespace fw6
