/*
 * Translates Delphi edit masks for a Qt line edit and works with the resulting places string.
 * TranslateEditMask splits the mask into its three fields and maps each mask character through
 * kMaskTable or escapes it as a literal. For each display position it records '\0' for input or
 * the literal itself. MaskPlainText and MaskDisplayText use those places to convert between
 * display text and typed characters. MaskOfKind builds the dialog kinds' masks of two-digit parts,
 * and CheckMaskKind reads those parts back through MaskPart and checks their bounds.
 */
#include "vcl/engines/edit_mask.h"

#include <cctype>
#include <cstring>

#include "delphi/conversions.h"
#include "delphi/format.h"

namespace vcl {
namespace {

// Delphi's mask characters and what they become in a Qt input mask.
struct MaskCharRule {
  char delphi;
  const char* qt;
};
constexpr MaskCharRule kMaskTable[] = {
    {'L', "A"},  // letter, required
    {'l', "a"},  // letter, optional
    {'A', "N"},  // letter or digit, required
    {'a', "n"},  // letter or digit, optional
    {'C', "X"},  // any character, required
    {'c', "x"},  // any character, optional
    {'0', "9"},  // digit, required
    {'9', "0"},  // digit, optional
    {'#', "#"},  // digit or sign, optional
    {'>', ">"},  // upper case from here
    {'<', "<"},  // lower case from here
};

// Characters Qt reads as mask commands: a literal among them is escaped.
constexpr const char* kQtSpecial = "AaNnXx90Dd#HhBb<>!{}[]\\;";

void AddLiteral(QtEditMask& m, char c) {
  // std::strchr finds the string's terminator when searching for '\0', so without this test a '\0'
  // separator would be escaped.
  if (c != '\0' && std::strchr(kQtSpecial, c)) m.qtMask += '\\';
  m.qtMask += c;
  // Each literal also takes one display position, which keeps places aligned with the display
  // text.
  m.places += c;
}

}  // namespace

QtEditMask TranslateEditMask(const std::string& delphiMask, char dateSeparator, char timeSeparator) {
  QtEditMask m;
  // The fields are split at unescaped semicolons.
  std::string fields[3];
  int field = 0;
  for (size_t i = 0; i < delphiMask.size(); ++i) {
    const char c = delphiMask[i];
    // A backslash in the mask field stays with its escaped character, so a "\;" does not split
    // fields and the second pass still sees the escape. Semicolons after the second one stay in
    // the third field.
    if (c == '\\' && i + 1 < delphiMask.size() && field == 0) {
      fields[0] += c;
      fields[0] += delphiMask[++i];
    } else if (c == ';' && field < 2) {
      ++field;
    } else {
      fields[field] += c;
    }
  }
  // Any first character other than '0' keeps the literals, and an empty field keeps the default.
  if (field >= 1 && !fields[1].empty()) m.saveLiterals = fields[1][0] != '0';
  if (field >= 2 && !fields[2].empty()) m.blank = fields[2][0];

  const std::string& mask = fields[0];
  // Example: "00/00;1;_" with date separator '.' gives qtMask "99.99;_" and places "\0\0.\0\0".
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '\\') {
      if (i + 1 < mask.size()) AddLiteral(m, mask[++i]);
      continue;
    }
    if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      m.qtMask += '!';  // "<>" ends case conversion
      ++i;
      continue;
    }
    if (c == '!') continue;  // blank trimming has no Qt counterpart
    if (c == ':') {
      AddLiteral(m, timeSeparator);
      continue;
    }
    if (c == '/') {
      AddLiteral(m, dateSeparator);
      continue;
    }
    // A Delphi '_' is a literal space in the display.
    if (c == '_') {
      AddLiteral(m, ' ');
      continue;
    }
    const MaskCharRule* rule = nullptr;
    for (const auto& r : kMaskTable)
      if (r.delphi == c) rule = &r;
    if (!rule) {
      AddLiteral(m, c);
      continue;
    }
    m.qtMask += rule->qt;
    // Case switches are commands without a display position, so places does not grow for them.
    if (c != '>' && c != '<') m.places += '\0';
  }
  // An empty Delphi mask gives an empty qtMask, with no blank appended.
  if (!m.qtMask.empty()) {
    m.qtMask += ';';
    m.qtMask += m.blank;
  }
  return m;
}

std::string MaskPlainText(const QtEditMask& mask, const std::string& displayText) {
  std::string plain;
  // Positions past either string are never read.
  const size_t n = std::min(mask.places.size(), displayText.size());
  for (size_t i = 0; i < n; ++i) {
    if (mask.places[i] != '\0') continue;
    const char c = displayText[i];
    plain += c == mask.blank ? ' ' : c;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

std::string MaskDisplayText(const QtEditMask& mask, const std::string& plainText) {
  std::string display;
  size_t next = 0;
  // Spaces in the plain text show as the blank. Plain characters beyond the last input place are
  // dropped.
  for (char slot : mask.places) {
    if (slot != '\0') {
      display += slot;
    } else if (next < plainText.size()) {
      const char c = plainText[next++];
      display += c == ' ' ? mask.blank : c;
    } else {
      display += mask.blank;
    }
  }
  return display;
}

std::string MaskPart(const std::string& displayText, int n) {
  // The n < 0 test also covers the wrap-around of size_t(n). For example, part 1 of "12.05.99" is
  // "05": two digits plus one separator per part.
  const size_t start = size_t(n) * 3;
  if (n < 0 || start >= displayText.size()) return {};
  return displayText.substr(start, 2);
}

std::string MaskOfKind(int kind, const delphi::TFormatSettings& settings) {
  const std::string date(1, settings.DateSeparator), time(1, settings.TimeSeparator);
  switch (kind) {
    case mkDate: return delphi::Format("00%s00%s00", date, date);
    case mkMonthYear: return delphi::Format("00%s00", date);
    case mkTime: return delphi::Format("00%s00%s00", time, time);
    case mkShortTime: return delphi::Format("00%s00", time);
    case mkTelephone: return "1(000)000-0000";
    default: return {};
  }
}

namespace {

// A part that is not a whole number throws from StrToInt before any bound is checked.
int PartValue(const std::string& displayText, int n) { return delphi::StrToInt(MaskPart(displayText, n)); }

void CheckBounds(const char* name, long long value, int low, int high) {
  if (value < low || value > high) throw EMaskRangeError(delphi::Format("'%s' is out of range [%d..%d]", std::string(name), low, high));
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(long long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(long long year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1..12 here. CheckMaskKind checks Month before it calls this.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

void CheckMaskKind(int kind, const std::string& displayText, const delphi::TFormatSettings& settings) {
  switch (kind) {
    case mkDate: {
      // The first letter of ShortDateFormat decides the order. With none, it is month, day, year.
      // "dd/mm/yy" gives 'D': day part 0, month 1, year 2.
      const char order = settings.ShortDateFormat.empty() ? 'M' : char(std::toupper(settings.ShortDateFormat[0]));
      // Part positions of day, month and year.
      int d = 1, m = 0, y = 2;
      if (order == 'D') d = 0, m = 1, y = 2;
      if (order == 'Y') y = 0, m = 1, d = 2;
      const int year = PartValue(displayText, y), month = PartValue(displayText, m), day = PartValue(displayText, d);
      // Year, then month, then day: the day's upper bound needs a month already in range. A
      // two-digit part gives a year of 0..99, so "00" counts as a leap year and 29 February
      // passes.
      CheckBounds("Year", year, 0, 2147483647);
      CheckBounds("Month", month, 1, 12);
      CheckBounds("Day", day, 1, DaysInMonth(year, month));
      break;
    }
    case mkMonthYear: {
      // Month-year masks always hold the month first.
      const int month = PartValue(displayText, 0), year = PartValue(displayText, 1);
      CheckBounds("Year", year, 0, 2147483647);
      CheckBounds("Month", month, 1, 12);
      break;
    }
    case mkTime:
    case mkShortTime: {
      // Hour 24 is accepted.
      CheckBounds("Hour", PartValue(displayText, 0), 0, 24);
      CheckBounds("Minute", PartValue(displayText, 1), 0, 59);
      if (kind == mkTime) CheckBounds("Second", PartValue(displayText, 2), 0, 59);
      break;
    }
    // mkNone and mkTelephone have no checks.
    default: break;
  }
}

}  // namespace vcl
