/*
 * Tests locale-dependent behaviour: culture names and measurement systems by LCID, the reload of
 * the global format settings when the locale changes, and number formatting. It also covers
 * tolerant double comparison and hashing, a seeded random generator, measurement-unit conversion,
 * and the platform's text-to-number routines. LocaleTest captures the locale and a copy of the
 * global format settings when each test object is constructed. TearDown restores both, so a test
 * that switches locale cannot leak into later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "delphi/conversions.h"
#include "delphi/date_time.h"
#include "framework7/rtl/exceptions.h"
#include "delphi/format_settings.h"
#include "framework7/rtl/globalization.h"
#include "framework7/rtl/measurements.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/utils.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

// Restores the locale and the format settings each test may change.
class LocaleTest : public testing_support::MachineRootTest {
 protected:
  // The locale is restored first because SetLocale reloads FormatSettings; restoring the settings
  // afterwards makes the saved copy win.
  void TearDown() override {
    CWinLocaleService::SetLocale(saved_);
    FormatSettings() = settings_;
  }
  LCID saved_ = CWinLocaleService::GetLocale();
  TFormatSettings settings_ = FormatSettings();
};

TEST_F(LocaleTest, CultureNamesAndMeasurement) {
  CCultureInfo us(1033);
  EXPECT_EQ(us.Name(), "en-US");
  // US English reports measurement system 1 and German reports 0. The unknown LCID 0x0C0C gives an
  // empty display name and 1.
  EXPECT_EQ(us.MeasurementSystem(), 1);
  CCultureInfo de(1031);
  EXPECT_EQ(de.Name(), "de-DE");
  EXPECT_EQ(de.MeasurementSystem(), 0);
  CCultureInfo unknown(0x0C0C);
  EXPECT_EQ(unknown.DisplayName(), "");
  EXPECT_EQ(unknown.MeasurementSystem(), 1);
  CWinLocaleService::SetLocale(1031);
  EXPECT_EQ(CCultureInfo::Current().Name(), "de-DE");
}

TEST_F(LocaleTest, SetLocaleReloadsTheFormatSettings) {
  // SetLocale returns the locale that was active before the call.
  EXPECT_EQ(CWinLocaleService::SetLocale(1031), saved_);
  const TFormatSettings& s = FormatSettings();
  EXPECT_EQ(s.DecimalSeparator, ',');
  EXPECT_EQ(s.ThousandSeparator, '.');
  EXPECT_EQ(s.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(s.LongTimeFormat, "hh:mm:ss");
  EXPECT_EQ(s.LongDayNames[0], "Sonntag");
  EXPECT_EQ(FormatDateTime("dddd d. mmmm yyyy", EncodeDateTime(2024, 3, 5, 0, 0, 0), s), "Dienstag 5. M\xE4rz 2024");
  CWinLocaleService::SetLocale(1033);
  EXPECT_EQ(FormatSettings().LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(FormatDateTime(FormatSettings().LongTimeFormat, EncodeDateTime(2024, 3, 5, 13, 7, 9), FormatSettings()),
            "1:07:09 PM");
  CWinLocaleService::SetLocale(0x0C0C);  // unknown: the defaults
  EXPECT_EQ(FormatSettings().ShortDateFormat, "m/d/yy");
  EXPECT_EQ(FormatSettings().LongMonthNames[0], "January");
}

TEST_F(LocaleTest, NumberFormatsAndFormatNumber) {
  CWinLocaleService::SetLocale(1033);
  TOwned<CNumberFormatInfo> f(New<CNumberFormatInfo>());
  // The default mask has a thousand separator and two decimals. Turning the separator off drops
  // the "#,##" part.
  EXPECT_EQ(f->GetFormatMask(), "#,##0.00");
  f->UseThousandSeparator = false;
  EXPECT_EQ(f->GetFormatMask(), "0.00");
  EXPECT_EQ(FormatNumber(0, nullptr, 1), "");
  EXPECT_EQ(FormatNumber(0), "0.00");
  EXPECT_EQ(FormatNumber(1234567.891), "1,234,567.89");
  // -0.004 rounds to zero at two decimals and loses its sign.
  EXPECT_EQ(FormatNumber(-0.004), "0.00");
  f->DecimalSeparator = ',';
  f->ThousandSeparator = '.';
  f->UseThousandSeparator = true;
  // A custom format info applies its own separators to this call only.
  EXPECT_EQ(FormatNumber(-1234.5, f.get()), "-1.234,50");
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');  // restored after formatting
}

TEST_F(LocaleTest, DoublesCompareWithTolerance) {
  // A difference of 1e-13 counts as equal, while 0.1 does not.
  EXPECT_EQ(CDouble::Compare(1.0, 1.0 + 1e-13), 0);
  EXPECT_EQ(CDouble::Compare(1.0, 1.1), -1);
  TOwned<CDouble> a(New<CDouble>(2.0)), b(New<CDouble>(2.0 + 1e-14));
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_EQ(a->CompareTo(b.get()), 0);
  // Rounded to the nearest; beyond the 64-bit range at its ends, NaN 0.
  for (const auto& [value, hash] : {std::pair<double, std::int64_t>{2.5, 2}, {-3.7, -4}, {1e300, INT64_MAX},
                                    {-1e300, INT64_MIN}, {9.3e18, INT64_MAX}, {std::nan(""), 0},
                                    {INFINITY, INT64_MAX}}) {
    TOwned<CDouble> d(New<CDouble>(value));
    // 2.5 gives 2 and -3.7 gives -4. 9.3e18 exceeds INT64_MAX (about 9.22e18), so it clamps like
    // infinity.
    EXPECT_EQ(d->HashCode(), hash) << value;
  }
  EXPECT_TRUE(CDouble::IsNumber("1.5e3"));
  EXPECT_FALSE(CDouble::IsNumber("1.5x"));
  TOwned<CReproducibleRandom> r(New<CReproducibleRandom>(11)), same(New<CReproducibleRandom>(11));
  // Two generators seeded with 11 yield the same sequence. A bound of 0 trips an assertion.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r->Next(100), same->Next(100));
  EXPECT_THROW(r->Next(0), EAssertionFailed);
}

TEST_F(LocaleTest, MeasurementConversions) {
  TOwned<CMeasurementSystem> m(New<CMeasurementSystem>());
  struct Case {
    TMeasurement unit;
    double value;
  };
  // 2540 internal units equal 1 inch, 72 points, 6 picas, 1440 twips or 2.54 cm, so one unit is a
  // hundredth of a millimetre. This matches 1250 formatting as 12.5 mm below.
  for (const Case& c : {Case{TMeasurement::msInch, 1}, Case{TMeasurement::msPoint, 72}, Case{TMeasurement::msPica, 6},
                        Case{TMeasurement::msTwip, 1440}, Case{TMeasurement::msCentimeter, 2.54}}) {
    m->Measurement = c.unit;
    EXPECT_DOUBLE_EQ(m->ToUnit(2540), c.value);
    EXPECT_EQ(m->FromUnit(c.value), 2540);
  }
  m->Measurement = TMeasurement::msMillimeter;
  EXPECT_EQ(m->FormatValue(1250), "12.5 mm");
  EXPECT_EQ(m->FromUnit(0.125), 12);  // 12.5 rounds to even
  // Leading spaces are trimmed and a comma stays part of the number. Text without digits gives an
  // empty string, and ParseValue rejects it.
  EXPECT_EQ(CMeasurementSystem::ExtractNumber("  12,5 cm"), "12,5");
  EXPECT_EQ(CMeasurementSystem::ExtractNumber("cm"), "");
  try {
    CMeasurementSystem::ParseValue("cm");
    FAIL();
  } catch (const CConvertException& e) {
    EXPECT_EQ(e.Message(), "Invalid number: 'cm'");
  }
  // ParseToInternal reads the unit from the text: 2.5 mm becomes 250 hundredths of a millimetre.
  EXPECT_EQ(m->ParseToInternal("2.5 mm"), 250);
  EXPECT_EQ(CMeasurementSystem::UnitSymbol(TMeasurement::msInch), "\"");
  EXPECT_EQ(CMeasurementSystem::UnitName(TMeasurement::msTwip), "Twips");
  // A stored unit outside the table has neither name nor symbol.
  for (int unit : {-1, 7, 1000}) {
    EXPECT_EQ(CMeasurementSystem::UnitName(TMeasurement(unit)), "") << unit;
    EXPECT_EQ(CMeasurementSystem::UnitSymbol(TMeasurement(unit)), "") << unit;
  }
}

TEST(Conversions, PlatformTextForms) {
  std::int32_t v;
  // Leading spaces and '$' hexadecimal are accepted. Trailing spaces and values above 2147483647
  // are rejected, while -2147483648 still fits in 32 bits.
  EXPECT_TRUE(TryStrToInt("  -12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(TryStrToInt("$FF", v));
  EXPECT_EQ(v, 255);
  EXPECT_FALSE(TryStrToInt("12 ", v));
  EXPECT_FALSE(TryStrToInt("2147483648", v));
  EXPECT_TRUE(TryStrToInt("-2147483648", v));
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  // Large and small magnitudes switch to exponent form with an upper-case E and no plus sign or
  // padded exponent.
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-2.5e-7), "-2.5E-7");
  // Precision 3 keeps three significant digits: 1234.5 becomes 1.23E3.
  EXPECT_EQ(FloatToStrGeneral(1234.5, 3), "1.23E3");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1,234.50");
  EXPECT_EQ(FormatFloat("0.##", 2.5), "2.5");
}

}  // namespace
}  // namespace fw7
