/*
 * Tests edit-mask helpers. It checks how Delphi masks turn into Qt masks with given date and time
 * separators, and how plain and display text are read through a mask. It also checks two-character
 * parts, range checks of date and time kinds whose field order follows the locale's
 * ShortDateFormat, and the default mask of each kind.
 */
#include <gtest/gtest.h>

#include "delphi/platform_exceptions.h"
#include "vcl/engines/edit_mask.h"

namespace vcl {
namespace {

TEST(EditMask, TranslatesDelphiMasksByTheTable) {
  struct Case {
    const char* delphi;
    const char* qt;
    bool save;
    char blank;
  };
  // The translation is called with '-' as date separator and '.' as time separator, so "00/00/00"
  // becomes "99-99-99" and "!99:99" becomes "00.00". A ";0" field gives save false, and a third
  // field sets the blank character, '*' here.
  const Case cases[] = {
      {"00/00/00", "99-99-99;_", true, '_'},       // digits required; '/' is the date separator
      {"!99:99;1;_", "00.00;_", true, '_'},        // optional digits; ':' the time separator
      {"1(000)000-0000", "1(999)999-9999;_", true, '_'},
      {">LL<ll<>Aa;0;*", ">AA<aa!Nn;*", false, '*'},
      {"Cc#", "Xx#;_", true, '_'},
      {"\\0\\;X_H", "\\0\\;\\X \\H;_", true, '_'},  // escaped and Qt-special literals
      {"", "", true, '_'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delphi);
    const QtEditMask m = TranslateEditMask(c.delphi, '-', '.');
    EXPECT_EQ(m.qtMask, c.qt);
    EXPECT_EQ(m.saveLiterals, c.save);
    EXPECT_EQ(m.blank, c.blank);
  }
}

TEST(EditMask, PlainTextReadsInputPlacesOnlyAndNeverPastTheEnd) {
  // Plain text keeps only characters at input places that are filled; '_' blanks and mask literals
  // such as "1(" are skipped. Text shorter than the mask just stops early.
  const QtEditMask m = TranslateEditMask("1(000)000-0000", '/', ':');
  EXPECT_EQ(MaskPlainText(m, "1(555)123-4567"), "5551234567");
  EXPECT_EQ(MaskPlainText(m, "1(55_)___-____"), "55");
  EXPECT_EQ(MaskPlainText(m, "1(5_"), "5");  // shorter than the mask
  EXPECT_EQ(MaskPlainText(m, ""), "");
  EXPECT_EQ(MaskDisplayText(m, "555123"), "1(555)123-____");
  EXPECT_EQ(MaskPlainText(m, MaskDisplayText(m, "5551234567")), "5551234567");
}

// Part i covers characters 3i and 3i+1, so a cut string gives a one-character or empty part, and a
// negative index gives "".
TEST(EditMask, PartsAreTwoCharactersEveryThird) {
  EXPECT_EQ(MaskPart("12/34/56", 0), "12");
  EXPECT_EQ(MaskPart("12/34/56", 2), "56");
  EXPECT_EQ(MaskPart("12/3_/", 1), "3_");
  EXPECT_EQ(MaskPart("12/34/5", 2), "5");
  EXPECT_EQ(MaskPart("12/34", 2), "");
  EXPECT_EQ(MaskPart("12", -1), "");
}

// Turns the check into a string: the range error's message, or "accepted". Any other exception
// type escapes to the caller.
std::string RangeMessage(int kind, const std::string& text, const delphi::TFormatSettings& s) {
  try {
    CheckMaskKind(kind, text, s);
  } catch (const EMaskRangeError& e) {
    return e.Message();
  }
  return "accepted";
}

TEST(EditMask, KindChecksFollowTheLocaleAndTheCalendar) {
  // The three settings differ only in ShortDateFormat, which decides whether month, day or year
  // comes first.
  delphi::TFormatSettings monthFirst;
  monthFirst.ShortDateFormat = "M/d/yy";
  delphi::TFormatSettings dayFirst;
  dayFirst.ShortDateFormat = "dd.MM.yyyy";
  delphi::TFormatSettings yearFirst;
  yearFirst.ShortDateFormat = "yyyy-MM-dd";
  struct Case {
    int kind;
    const char* text;
    const delphi::TFormatSettings* settings;
    const char* result;
  };
  // "02/30/07" month-first is February 2007, not a leap year, so days stop at 28; "08" allows 29.
  // Hours accept 24, minutes and seconds stop at 59.
  const Case cases[] = {
      {mkDate, "02/30/07", &monthFirst, "'Day' is out of range [1..28]"},
      {mkDate, "02/30/08", &monthFirst, "'Day' is out of range [1..29]"},
      {mkDate, "02/29/08", &monthFirst, "accepted"},
      {mkDate, "02/29/00", &monthFirst, "accepted"},  // year 0 is a leap year by the rule
      {mkDate, "13/01/08", &monthFirst, "'Month' is out of range [1..12]"},
      {mkDate, "31/12/99", &dayFirst, "accepted"},
      {mkDate, "12/31/99", &dayFirst, "'Month' is out of range [1..12]"},
      {mkDate, "99/02/29", &yearFirst, "'Day' is out of range [1..28]"},
      {mkMonthYear, "00/07", &monthFirst, "'Month' is out of range [1..12]"},
      {mkTime, "24:00:00", &monthFirst, "accepted"},
      {mkTime, "23:60:00", &monthFirst, "'Minute' is out of range [0..59]"},
      {mkTime, "25:00:00", &monthFirst, "'Hour' is out of range [0..24]"},
      {mkTime, "10:00:61", &monthFirst, "'Second' is out of range [0..59]"},
      {mkShortTime, "24:59", &monthFirst, "accepted"},
      {mkTelephone, "1(___)___-____", &monthFirst, "accepted"},
      {mkNone, "anything", &monthFirst, "accepted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RangeMessage(c.kind, c.text, *c.settings), c.result);
  }
}

// An underscore inside a part, or a missing part, throws a conversion error instead of a range
// error.
TEST(EditMask, AnUnfilledPartIsAConversionError) {
  delphi::TFormatSettings s;
  EXPECT_THROW(CheckMaskKind(mkTime, "1_:00:00", s), delphi::EConvertError);
  EXPECT_THROW(CheckMaskKind(mkDate, "01/01", s), delphi::EConvertError);  // cut short
}

// Date and time kinds build their masks from the settings' separators; the telephone mask is
// fixed.
TEST(EditMask, KindsSetTheirMasksWithTheSeparators) {
  delphi::TFormatSettings s;
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  EXPECT_EQ(MaskOfKind(mkDate, s), "00.00.00");
  EXPECT_EQ(MaskOfKind(mkMonthYear, s), "00.00");
  EXPECT_EQ(MaskOfKind(mkTime, s), "00:00:00");
  EXPECT_EQ(MaskOfKind(mkShortTime, s), "00:00");
  EXPECT_EQ(MaskOfKind(mkTelephone, s), "1(000)000-0000");
  EXPECT_EQ(MaskOfKind(mkNone, s), "");
}

}  // namespace
}  // namespace vcl
