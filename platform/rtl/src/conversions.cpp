/*
 * Converts between numbers and text. It handles integers in decimal or "$" hex, floats in plain
 * and exponent form with a chosen decimal separator, general float output to a number of
 * significant digits, and mask-driven output with '0', '#', ',' and '.'. Every integer entry point
 * goes through ParseInteger with a width of 32 or 64 bits. On bad input the Str... forms throw
 * EConvertError, the ...Def forms return a default and the Try... forms return false. Float output
 * takes its separators from a TFormatSettings.
 */
#include "delphi/conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"
#include "delphi/text_utils.h"

namespace delphi {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the value of a hex digit in either case, or -1 so that callers can reject the character.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of value rounded to `decimals` places, in "C" form ("1234.50").
std::string FixedDigits(double value, int decimals) {
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

// Inserts separator before each group of three digits counted from the right, so "1234567" becomes
// "1,234,567" and "123" stays as is.
std::string GroupThousands(const std::string& digits, char separator) {
  std::string r;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    r += digits[std::size_t(i)];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) r += separator;
  }
  return r;
}

}  // namespace

namespace {

// Decimal or "$" hexadecimal within `bits` bits; hexadecimal wraps into the
// signed range as the platform's conversion does ("$FFFFFFFF" is -1).
bool ParseInteger(const std::string& text, int bits, std::int64_t& value) {
  // For 32 bits, decimal text may run from -2147483648 to 2147483647, while hex text may reach
  // 0xFFFFFFFF before wrapping.
  const std::uint64_t maxMagnitude = std::uint64_t(1) << (bits - 1);  // the most negative value's magnitude
  const std::uint64_t maxHex = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
  // Allows leading spaces and one sign. Trailing characters of any kind fail, as does text that is
  // empty after the sign.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::uint64_t v = 0;
  if (text[i] == '$') {
    if (++i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      // Checking v against maxHex >> 4 before multiplying keeps the result within bits bits, so a
      // ninth significant hex digit in 32-bit mode fails.
      if (d < 0 || v > (maxHex >> 4)) return false;
      v = v * 16 + std::uint64_t(d);
    }
    // A sign negates in the unsigned domain before masking: "-$1" becomes all ones, is masked to
    // 0xFFFFFFFF, then is sign-extended to -1.
    if (negative) v = 0 - v;
    v &= maxHex;
    // Sign-extend from `bits` bits.
    if (bits < 64 && (v & maxMagnitude)) v |= ~maxHex;
    value = static_cast<std::int64_t>(v);
    return true;
  }
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    const std::uint64_t digit = std::uint64_t(text[i] - '0');
    // Keeps v * 10 + digit at or below maxMagnitude, which is the magnitude of the most negative
    // value.
    if (v > (maxMagnitude - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // The positive limit is one less, so "2147483648" fails in 32 bits while "-2147483648" passes
  // and is negated in unsigned arithmetic to the minimum.
  if (!negative && v > maxMagnitude - 1) return false;
  value = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!ParseInteger(text, 32, v)) return false;
  // The narrowing is exact because ParseInteger already limited v to 32 bits.
  value = static_cast<std::int32_t>(v);
  return true;
}

bool TryStrToInt64(const std::string& text, std::int64_t& value) { return ParseInteger(text, 64, value); }

std::int64_t StrToInt64Def(const std::string& text, std::int64_t defaultValue) {
  std::int64_t v;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

std::int32_t StrToInt(const std::string& text) {
  std::int32_t v;
  if (!TryStrToInt(text, v)) throw EConvertError(Format(res::SInvalidInteger, text));
  return v;
}

std::int32_t StrToIntDef(const std::string& text, std::int32_t defaultValue) {
  std::int32_t v;
  return TryStrToInt(text, v) ? v : defaultValue;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Output is uppercase and zero-padded to at least digits characters, and longer values are not
// cut. IntToHex(255, 4) is "00FF" and IntToHex(0x12345, 2) is "12345".
std::string IntToHex(std::uint64_t value, int digits) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

// After trimming, accepts an optional sign, digits with at most one DecimalSeparator, and an
// optional e/E exponent that must have digits. The text is rebuilt with '.' for from_chars and
// must be used up entirely. With ',' as separator, "-1,5e3" becomes "-1.5e3", while "1,5,0" stops
// at the second comma and fails.
bool TryStrToFloat(const std::string& text, double& value, const TFormatSettings& settings) {
  std::string t = Trim(text);
  std::string normal;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (IsDigit(c)) {
      normal += c;
      digits = true;
    } else if (c == settings.DecimalSeparator && !point) {
      normal += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    bool expDigits = false;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
      normal += t[i];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  if (i != t.size()) return false;
  const char* begin = normal.c_str();
  // from_chars takes no leading '+', so it is dropped here.
  if (*begin == '+') ++begin;
  auto r = std::from_chars(begin, normal.c_str() + normal.size(), value);
  // Out-of-range or non-finite results count as failure.
  return r.ec == std::errc() && std::isfinite(value);
}

double StrToFloat(const std::string& text) {
  double v;
  if (!TryStrToFloat(text, v)) throw EConvertError(Format(res::SInvalidFloat, text));
  return v;
}

// Rounds to precision significant digits through scientific output and strips trailing zeros. It
// then writes fixed notation when the decimal exponent lies in -5..precision-1. Otherwise it
// writes one digit, the remaining digits after the separator, and "E" with the exponent.
std::string FloatToStrGeneral(double value, int precision, const TFormatSettings& settings) {
  if (precision < 1) precision = 1;
  // Both positive and negative zero give "0".
  if (value == 0) return "0";
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
  std::string sci(buffer, r.ptr);  // "-d.ddde+XX"
  const auto e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  std::string mantissa = sci.substr(0, e);
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa)
    if (IsDigit(c)) digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  // Examples with precision 15: 1234.5 has digits "12345" and exponent 3, giving "1234" plus the
  // separator and "5". 0.00001 has exponent -5 and gives "0.00001". 1e15 has exponent 15 and gives
  // "1E15".
  if (exponent < precision && exponent >= -5) {
    if (exponent >= 0) {
      std::string intPart = digits.substr(0, std::min(digits.size(), std::size_t(exponent) + 1));
      // Pads with zeros when the integer part has more places than there are significant digits,
      // so 1.2e5 gives "120000".
      intPart.append(std::size_t(exponent) + 1 - intPart.size(), '0');
      out = intPart;
      if (digits.size() > std::size_t(exponent) + 1) out += settings.DecimalSeparator + digits.substr(std::size_t(exponent) + 1);
    } else {
      out = std::string("0") + settings.DecimalSeparator + std::string(std::size_t(-exponent - 1), '0') + digits;
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += settings.DecimalSeparator + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return negative ? "-" + out : out;
}

std::string FloatToStr(double value, const TFormatSettings& settings) { return FloatToStrGeneral(value, 15, settings); }

// Splits the mask at its first '.'. Before it, a ',' anywhere turns on grouping and each '0' adds
// a required integer digit. After it, each '0' or '#' allows one more decimal place, and the
// places up to the last '0' are required.
std::string FormatFloat(const std::string& mask, double value, const TFormatSettings& settings) {
  const auto point = mask.find('.');
  const std::string intMask = mask.substr(0, point);
  const std::string fracMask = point == std::string::npos ? std::string() : mask.substr(point + 1);
  const bool thousands = intMask.find(',') != std::string::npos;
  int minInt = 0;
  for (char c : intMask) minInt += c == '0';
  int minFrac = 0, maxFrac = 0;
  for (char c : fracMask) {
    if (c == '0') minFrac = ++maxFrac;
    else if (c == '#') ++maxFrac;
  }
  // Example: mask "#,##0.0#" with 1234.5 gives minInt 1, minFrac 1 and maxFrac 2. The fixed text
  // is "1234.50", the fraction trims to "5" and the output is "1,234.5".
  std::string fixed = FixedDigits(std::fabs(value), maxFrac);
  const auto dot = fixed.find('.');
  std::string intDigits = fixed.substr(0, dot);
  std::string fracDigits = dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
  while (int(fracDigits.size()) > minFrac && fracDigits.back() == '0') fracDigits.pop_back();
  while (intDigits.size() > 1 && intDigits.front() == '0') intDigits.erase(0, 1);
  // With no required integer digit a lone zero is dropped, so 0.4 under "#.##" gives ".4".
  if (intDigits == "0" && minInt == 0) intDigits.clear();
  while (int(intDigits.size()) < minInt) intDigits.insert(0, "0");
  std::string out = thousands ? GroupThousands(intDigits, settings.ThousandSeparator) : intDigits;
  if (!fracDigits.empty()) out += settings.DecimalSeparator + fracDigits;
  // The sign is added only when a nonzero digit shows, so -0.001 under "0.00" gives "0.00".
  const bool zero = out.find_first_of("123456789") == std::string::npos;
  return (value < 0 && !zero) ? "-" + out : out;
}

}  // namespace delphi
