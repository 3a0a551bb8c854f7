/*
 * Tests GetLocaleInfoA, EnumSystemLocalesA and the thread and user default locales against the
 * built-in locale table, inside a MachineRootTest fixture whose registry the tests write. Info
 * uses the two-call pattern: first it asks for the size, then it reads into a buffer of that size.
 * The last test compares the table with glibc locale source files when they are installed,
 * converting their values to code page 1252 before comparing.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace win;

namespace {

std::string Info(LCID locale, LCTYPE type) {
  const int n = GetLocaleInfoA(locale, type, nullptr, 0);
  if (n <= 0) return "<none>";
  std::string text(std::size_t(n), '\0');
  EXPECT_EQ(GetLocaleInfoA(locale, type, text.data(), n), n);
  text.pop_back();
  return text;
}

std::vector<std::string> enumerated;
// Returning FALSE once three locales are held stops the enumeration after the third, so the test
// also checks that the callback's answer is obeyed.
BOOL Collect(LPSTR text) {
  enumerated.push_back(text);
  return enumerated.size() < 3;
}

}  // namespace

class LocaleTest : public testing_support::MachineRootTest {};

TEST_F(LocaleTest, ItemsOfTheBuiltInLocales) {
  struct Case {
    LCID locale;
    LCTYPE type;
    std::string text;
  } cases[] = {
      {0x0409, LOCALE_SISO639LANGNAME, "en"},       {0x0409, LOCALE_SISO3166CTRYNAME, "US"},
      {0x0409, LOCALE_SCOUNTRY, "United States"},   {0x0409, LOCALE_IMEASURE, "1"},
      {0x0409, LOCALE_SSHORTDATE, "M/d/yyyy"},      {0x0809, LOCALE_SCOUNTRY, "United Kingdom"},
      {0x0809, LOCALE_SCURRENCY, "\xA3"},           {0x0809, LOCALE_IMEASURE, "0"},
      {0x0407, LOCALE_SLANGUAGE, "German (Germany)"}, {0x0407, LOCALE_SNATIVECTRYNAME, "Deutschland"},
      {0x0407, LOCALE_SDECIMAL, ","},               {0x0407, LOCALE_SMONTHNAME1 + 2, "M\xE4rz"},
      {0x040C, LOCALE_SISO3166CTRYNAME2, "FRA"},    {0x040C, LOCALE_SDAYNAME1 + 6, "dimanche"},
      {0x040C, LOCALE_SCOUNTRY | LOCALE_NOUSEROVERRIDE, "France"},
  };
  for (const Case& c : cases) EXPECT_EQ(Info(c.locale, c.type), c.text) << std::hex << c.locale << " " << c.type;
}

TEST_F(LocaleTest, BufferRulesAndErrors) {
  // "United States" has 13 characters, plus its terminator.
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SCOUNTRY, nullptr, 0), 14);
  char small[4];
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SCOUNTRY, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(0x0411, LOCALE_SCOUNTRY, nullptr, 0), 0);  // not built in
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetLocaleInfoA(0x0409, 102, nullptr, 0), 0);  // no such item
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the value is written as a DWORD and 4 bytes are reported. A text
  // item such as LOCALE_SCOUNTRY rejects the flag with ERROR_INVALID_FLAGS.
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&number), 4), 4);
  EXPECT_EQ(number, 49u);
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&number), 4), 4);
  EXPECT_EQ(number, 0x0407u);
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SCOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&number), 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST_F(LocaleTest, EnumerationGivesEightHexDigitsUntilTheCallbackStops) {
  enumerated.clear();
  EXPECT_TRUE(EnumSystemLocalesA(&Collect, LCID_SUPPORTED));
  EXPECT_EQ(enumerated, (std::vector<std::string>{"00000407", "00000409", "0000040C"}));
  EXPECT_FALSE(EnumSystemLocalesA(nullptr, LCID_SUPPORTED));
}

TEST_F(LocaleTest, DefaultsFollowTheUsersSettingAndTheThread) {
  // Without a registry setting the default applies. Writing the user's Locale moves both the
  // thread locale and LOCALE_USER_DEFAULT, and SetThreadLocale then overrides the user default as
  // well. LOCALE_SYSTEM_DEFAULT follows neither.
  EXPECT_EQ(GetThreadLocale(), 0x0409u);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), "US");
  testing_support::SetRegistryString(HKEY_CURRENT_USER, "Control Panel\\International", "Locale", "00000407");
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), "DE");
  EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME), "US");
  EXPECT_TRUE(SetThreadLocale(0x040C));
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), "FR");
  EXPECT_FALSE(SetThreadLocale(0x0411));
  EXPECT_TRUE(IsValidLocale(0x0809, LCID_INSTALLED));
  EXPECT_FALSE(IsValidLocale(0x0411, LCID_INSTALLED));
}

// The table against Debian's glibc locale sources, where they are installed.
namespace {

// A glibc value ("<U00A3>", UTF-8 text, "//" for "/") in code page 1252.
std::string ToCodePage1252(const std::string& value) {
  // Each glibc escape, "//" pair, UTF-8 sequence or single byte becomes one code point, and only
  // its low byte is kept. "<U00E4>" and the UTF-8 bytes C3 A4 both give 0xE4.
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    std::uint32_t cp = 0;
    const auto c = static_cast<unsigned char>(value[i]);
    if (value.compare(i, 2, "<U") == 0) {
      const auto close = value.find('>', i);
      cp = std::uint32_t(std::stoul(value.substr(i + 2, close - i - 2), nullptr, 16));
      i = close + 1;
    } else if (c == '/' && i + 1 < value.size() && value[i + 1] == '/') {
      cp = '/';
      i += 2;
    } else if (c >= 0xC0) {
      const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      // The lead byte keeps 6 - extra payload bits: for C3, 0x3F >> 1 = 0x1F keeps 0x03, and the
      // continuation byte adds (0x03 << 6) | 0x24 = 0xE4.
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(value[i + std::size_t(k)]) & 0x3F);
      i += std::size_t(extra) + 1;
    } else {
      cp = c;
      ++i;
    }
    // The euro sign lies outside 0 to 0xFF but has its own byte in 1252, so it is mapped before
    // the low byte is taken.
    if (cp == 0x20AC) cp = 0x80;
    if (cp == 0x202F) cp = 0xA0;  // the narrow no-break space has no place in 1252
    out += char(cp);
  }
  return out;
}

// Keeps the first value of each keyword whose line is a single quoted string or a single integer;
// other lines are skipped. A missing file gives an empty map.
std::map<std::string, std::string> ReadGlibcLocale(const std::string& name) {
  std::map<std::string, std::string> values;
  std::ifstream in("/usr/share/i18n/locales/" + name);
  // Groups 1 and 2 capture the string form, which may be followed by further ";"-separated text.
  // Groups 4 and 5 capture the integer form.
  const std::regex line(R"(^(\w+)\s+\"([^\"]*)\"(;.*)?\s*$|^(\w+)\s+(-?\d+)\s*$)");
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, line)) {
      const std::string key = m[1].matched ? m[1].str() : m[4].str();
      if (!values.count(key)) values[key] = m[1].matched ? ToCodePage1252(m[2]) : m[5].str();
    }
  return values;
}

}  // namespace

TEST_F(LocaleTest, TableAgreesWithGlibcLocaleSources) {
  struct Case {
    const char* name;
    LCID locale;
  } cases[] = {{"en_US", 0x0409}, {"en_GB", 0x0809}, {"de_DE", 0x0407}, {"fr_FR", 0x040C}};
  // Without the sources there is nothing to compare against, so the test is skipped rather than
  // failed.
  if (!std::ifstream("/usr/share/i18n/locales/en_US")) GTEST_SKIP() << "no glibc locale sources";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = ReadGlibcLocale(c.name);
    EXPECT_EQ(Info(c.locale, LOCALE_SISO639LANGNAME), g["lang_ab"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SISO639LANGNAME2), g["lang_term"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SISO3166CTRYNAME), g["country_ab2"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SISO3166CTRYNAME2), g["country_ab3"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SNATIVECTRYNAME), g["country_name"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SNATIVELANGNAME), g["lang_name"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SDECIMAL), g["decimal_point"]);
    EXPECT_EQ(Info(c.locale, LOCALE_STHOUSAND), g["thousands_sep"]);
    EXPECT_EQ(Info(c.locale, LOCALE_SCURRENCY), g["currency_symbol"]);
    // The table's value is compared with a space appended, the form the glibc field is expected to
    // take.
    EXPECT_EQ(Info(c.locale, LOCALE_SINTLSYMBOL) + " ", g["int_curr_symbol"]);
    // glibc numbers measurement 1 metric, 2 U.S.; the U.K. and the
    // continent inherit the metric default.
    EXPECT_EQ(Info(c.locale, LOCALE_IMEASURE), g.count("measurement") ? std::to_string(std::stoi(g["measurement"]) - 1) : "0");
    const std::string dateFormat = g["d_fmt"];
    // For a d_fmt of "%d/%m/%Y", LOCALE_IDATE must be "1" because the day comes first, and
    // LOCALE_SDATE must be "/", the character after the first conversion.
    EXPECT_EQ(Info(c.locale, LOCALE_IDATE), dateFormat.find("%d") < dateFormat.find("%m") ? "1" : "0");
    EXPECT_EQ(Info(c.locale, LOCALE_SDATE), dateFormat.substr(2, 1));
  }
}
