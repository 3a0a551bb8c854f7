/*
 * Tests the platform-backed locale database and the length units built on it. The database finds
 * locale IDs from language and country codes in any letter case, gives locale text, three-letter
 * codes and the measurement system, and can switch the global FormatSettings. CMeasurementSystem
 * parses and formats lengths stored as hundredths of a millimetre. A separate test starts the
 * framework with a user locale set in the registry.
 */
#include "framework6/rtl/locales.h"

#include <gtest/gtest.h>

#include "delphi/format_settings.h"
#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/measurements.h"
#include "framework6/rtl/system.h"
#include "testing/registry_values.h"

using namespace fw6;

class LocalesTest : public fw6_testing::FrameworkTest {};

TEST_F(LocalesTest, LocaleDatabaseAnswersFromThePlatform) {
  auto db = CSystem::LocaleDatabase();
  LCID id = 0;
  ASSERT_TRUE(db->FindLocale("de", "DE", id));
  EXPECT_EQ(id, 1031u);
  ASSERT_TRUE(db->FindLocale("EN", "us", id));
  EXPECT_EQ(id, 1033u);
  EXPECT_FALSE(db->FindLocale("xx", "YY", id));
  std::string text = "x";
  // A failed lookup still clears the text, so the "x" set before is gone.
  EXPECT_FALSE(db->LocaleInfo(1031, 102, text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(db->LocaleInfo(1031, 101, text));
  EXPECT_EQ(text, "Germany");
  ASSERT_TRUE(db->LocaleInfo(1031, 100, text));
  EXPECT_EQ(text, "German (Germany)");
  EXPECT_TRUE(db->CountryCode3(1036, text));
  EXPECT_EQ(text, "FRA");
  EXPECT_TRUE(db->LanguageCode3(1031, text));
  EXPECT_EQ(text, "deu");
  EXPECT_FALSE(db->VariantCode(1031, text));
  int measure = -1;
  EXPECT_TRUE(db->MeasurementSystem(2057, measure));
  EXPECT_EQ(measure, 0);

  TOwned<CLocale> german(New<CLocale>(1031));
  EXPECT_EQ(german->ToString(), "Locale ID: 1031\r\nLanguage: de\r\nCountry: DE");
  std::vector<CLocale*> all;
  CLocale::GetAvailableLocales(all);
  // GetAvailableLocales hands out new objects, which the caller must free.
  EXPECT_EQ(all.size(), 4u);
  for (CLocale* l : all) Free(l);

  // FormatSettings is process-wide, so it is saved here and restored after the switch.
  const delphi::TFormatSettings saved = delphi::FormatSettings();
  db->SelectFormatLocale(1031);
  EXPECT_EQ(FormatLocale(), 1031u);
  EXPECT_EQ(delphi::FormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(delphi::FormatSettings().ShortDateFormat, "dd.MM.yyyy");
  delphi::FormatSettings() = saved;
}

TEST_F(LocalesTest, LengthsParseAndFormatInTheirUnit) {
  TOwned<CMeasurementSystem> m(New<CMeasurementSystem>());
  m->SetMeasurement(msMillimeters);
  // The stored unit is hundredths of a millimetre: 12.5 mm gives 1250, and a bare "   7" uses the
  // current unit, giving 700.
  EXPECT_EQ(m->Parse("12.5 mm"), 1250);
  EXPECT_EQ(m->Parse("   7"), 700);
  m->SetMeasurement(msInches);
  // One inch is 25.4 mm, which gives 2540 hundredths.
  EXPECT_EQ(m->Parse("1"), 2540);
  // Each bad text ("mm" with no number, a number too large, empty) gives a CConvertException that
  // quotes the input.
  for (const char* bad : {"mm", "99999999999999 mm", ""}) {
    try {
      m->Parse(bad);
      FAIL() << bad;
    } catch (const CConvertException& e) {
      EXPECT_EQ(e.Message(), std::string("Invalid number: '") + bad + "'");
    }
  }
  m->SetMeasurement(msPoints);
  // 2540 is one inch, which is 72 points.
  EXPECT_EQ(m->Format(2540), "72 pt");
  m->SetMeasurement(msTwips);
  EXPECT_DOUBLE_EQ(m->ToUnit(2540), 1440);
  EXPECT_EQ(m->FromUnit(1440), 2540);
  m->SetMeasurement(msMillimeters);
  // 0.125 mm is 12.5 hundredths, and the half rounds to the even 12.
  EXPECT_EQ(m->FromUnit(0.125), 12);  // halves to even
  // The sign and the comma separator are kept, while the leading spaces and the unit are dropped.
  EXPECT_EQ(CMeasurementSystem::ExtractNumber("  -1,5cm"), "-1,5");
  EXPECT_FALSE(CMeasurementSystem::IsNumber("cm"));
}

// A plain TEST instead of the fixture, because the registry value must be set before
// StartupFramework runs. The second startup and InitFramework leave the chosen points measurement
// in place. Shutdown is called once for each startup.
TEST(FrameworkStartup, MetricLocaleGivesMillimetresAndASecondStartChangesNothing) {
  testing_support::TempMachineRoot root;
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, "Control Panel\\International", "Locale", "00000407");
  fw6::StartupFramework();
  fw6::CFileEventLog::SetLogFileName(root / "test.log");
  EXPECT_EQ(DefaultMeasurement(), msMillimeters);
  EXPECT_EQ(delphi::FormatSettings().TwoDigitYearCenturyWindow, 50);
  SetDefaultMeasurement(msPoints);
  fw6::StartupFramework();
  fw6::InitFramework();
  EXPECT_EQ(DefaultMeasurement(), msPoints);
  fw6::ShutdownFramework();
  fw6::ShutdownFramework();
}
