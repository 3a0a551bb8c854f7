// The string object CString with its class routines, the comparable and
// iterator interfaces, and the small text routines of the system unit.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/rtl/system.h"

namespace fw7 {

class IComparable : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE703-0E33-11D4-92BD-00105A1FF090}");
  virtual int CompareTo(IObject* other) = 0;

 protected:
  ~IComparable() = default;
};

class CString;

class IIterator : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{112E082E-6EAF-43D9-9542-EFD42970A679}");
  virtual void Reset() = 0;
  virtual bool MoveNext() = 0;
  virtual TObject* Current() = 0;

 protected:
  ~IIterator() = default;
};

class CString : public CInterfacedObject, public virtual IComparable {
  FW7_CLASS(CString, CInterfacedObject)

 public:
  CString() = default;
  explicit CString(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }

  void* FindInterface(const TGUID& iid) override;
  // Same object, or a CString with the same text ignoring case.
  bool Equals(IObject* other) override;
  std::string ToString() override { return text_; }
  // Asserts that other is a CString; compares ignoring case.
  int CompareTo(IObject* other) override;
  std::int32_t HashCode() const { return HashCode(text_); }

  // h := h * 31 + byte, 32-bit wrap-around, absolute value (case matters).
  static std::int32_t HashCode(const std::string& text);
  // The part after the first "=", empty when there is none.
  static std::string ExtractValue(const std::string& text);
  static int PosText(const std::string& subText, const std::string& text);
  // Characters from to to, inclusive, counted from 1.
  static std::string SubString(const std::string& text, int from, int to);
  static int CharCode(const std::string& text);
  // Every CR LF, then every remaining CR, becomes replacement.
  static std::string EscapeLineBreaks(const std::string& text, const std::string& replacement);
  static std::string UnescapeLineBreaks(const std::string& text, const std::string& replacement);

 private:
  std::string text_;
};

// First, then Separator (only when First is not empty) and Second when
// Second is not empty.
std::string JoinText(const std::string& first, const std::string& separator, const std::string& second);
// 1-based position of subText in text, both upper-cased; 0 when absent.
int PosText(const std::string& subText, const std::string& text);
double StrToFloatDef(const std::string& text, double defaultValue);
// One digit ("0" or "#"), the separator, then count digits.
std::string FloatFormatMask(bool zeroDigits, int count, const std::string& separator);

}  // namespace fw7
