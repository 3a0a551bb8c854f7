/*
 * Fills a TFormatSettings from a locale through a caller-supplied lookup, which returns a string
 * for a locale-info type and reports whether it had one. Each field falls back to a default when
 * the lookup fails or, for names, returns empty. The date formats are adjusted for the locale's
 * calendar and language. The leading-zero and clock settings become time formats in the AMPM style
 * that FormatDateTime reads.
 */
#include "delphi/locale_formats.h"

#include "delphi/conversions.h"
#include "delphi/text_utils.h"

namespace delphi {

namespace {

namespace L = locale_info;

std::string Info(const TLocaleInfoLookup& lookup, std::uint32_t type, const std::string& defaultValue) {
  std::string text;
  return lookup(type, text) ? text : defaultValue;
}

constexpr int LANG_CHINESE = 0x04, LANG_JAPANESE = 0x11, LANG_KOREAN = 0x12;

// Keeps only the first character; an empty result also gives the default.
char FirstChar(const TLocaleInfoLookup& lookup, std::uint32_t type, char defaultValue) {
  const std::string s = Info(lookup, type, std::string(1, defaultValue));
  return s.empty() ? defaultValue : s[0];
}

// A value that is missing or not an integer gives the default.
int Number(const TLocaleInfoLookup& lookup, std::uint32_t type, int defaultValue) {
  return StrToIntDef(Info(lookup, type, std::to_string(defaultValue)), defaultValue);
}

// Era letters have no meaning outside the eastern calendars; the other
// languages keep their formats as the locale gives them.
std::string ConvertDateFormat(const std::string& format, int primaryLanguage, int calendar) {
  std::string out;
  // With calendar types 3 to 5, "gg" becomes "ggg" and each y becomes e, so "gg yy/MM/dd" turns
  // into "ggg ee/MM/dd". Otherwise the three listed languages lose every g or G, and all other
  // formats pass through unchanged.
  if (calendar >= 3 && calendar <= 5) {
    for (std::size_t i = 0; i < format.size();) {
      if (StartsText("gg", format.substr(i))) {
        out += "ggg";
        i += 2;
      } else if (StartsText("yyyy", format.substr(i))) {
        out += "eeee";
        i += 4;
      } else if (StartsText("yy", format.substr(i))) {
        out += "ee";
        i += 2;
      } else if (format[i] == 'y' || format[i] == 'Y') {
        out += 'e';
        ++i;
      } else {
        out += format[i++];
      }
    }
    return out;
  }
  if (primaryLanguage == LANG_CHINESE || primaryLanguage == LANG_JAPANESE || primaryLanguage == LANG_KOREAN) {
    for (char c : format)
      if (c != 'g' && c != 'G') out += c;
    return out;
  }
  return format;
}

void Load(TFormatSettings& s, std::uint32_t lcid, const TLocaleInfoLookup& lookup) {
  // A zero locale id is replaced by 1033 before its low ten bits are taken as the primary
  // language.
  if (lcid == 0) lcid = 1033;
  const TFormatSettings defaults;
  const int primary = int(lcid & 0x3FF);
  // Lookup types for the twelve months are taken as consecutive from the first month's constant,
  // and each empty name falls back to the default-constructed settings.
  for (int m = 0; m < 12; ++m) {
    s.ShortMonthNames[m] = Info(lookup, L::SABBREVMONTHNAME1 + m, "");
    if (s.ShortMonthNames[m].empty()) s.ShortMonthNames[m] = defaults.ShortMonthNames[m];
    s.LongMonthNames[m] = Info(lookup, L::SMONTHNAME1 + m, "");
    if (s.LongMonthNames[m].empty()) s.LongMonthNames[m] = defaults.LongMonthNames[m];
  }
  // Index 0 here is Sunday, so d 0 asks for the lookup's day 6 and d 1, Monday, asks for day 0.
  for (int d = 0; d < 7; ++d) {
    const std::uint32_t windowsDay = std::uint32_t((d + 6) % 7);  // Windows counts from Monday
    s.ShortDayNames[d] = Info(lookup, L::SABBREVDAYNAME1 + windowsDay, "");
    if (s.ShortDayNames[d].empty()) s.ShortDayNames[d] = defaults.ShortDayNames[d];
    s.LongDayNames[d] = Info(lookup, L::SDAYNAME1 + windowsDay, "");
    if (s.LongDayNames[d].empty()) s.LongDayNames[d] = defaults.LongDayNames[d];
  }
  // When the lookup has nothing, the currency string defaults to empty and the numeric currency
  // fields to 0.
  s.CurrencyString = Info(lookup, L::SCURRENCY, "");
  s.CurrencyFormat = Number(lookup, L::ICURRENCY, 0);
  s.NegCurrFormat = Number(lookup, L::INEGCURR, 0);
  s.ThousandSeparator = FirstChar(lookup, L::STHOUSAND, ',');
  s.DecimalSeparator = FirstChar(lookup, L::SDECIMAL, '.');
  s.CurrencyDecimals = Number(lookup, L::ICURRDIGITS, 0);
  s.DateSeparator = FirstChar(lookup, L::SDATE, '/');
  const int calendar = Number(lookup, L::ICALENDARTYPE, 1);
  s.ShortDateFormat = ConvertDateFormat(Info(lookup, L::SSHORTDATE, "m/d/yy"), primary, calendar);
  s.LongDateFormat =
      ConvertDateFormat(Info(lookup, L::SLONGDATE, "mmmm d, yyyy"), primary, calendar);
  s.TimeSeparator = FirstChar(lookup, L::STIME, ':');
  s.TimeAMString = Info(lookup, L::S1159, "am");
  s.TimePMString = Info(lookup, L::S2359, "pm");
  s.ListSeparator = FirstChar(lookup, L::SLIST, ',');
  // A lookup value of 1 asks for a two-digit hour. An ITIME of 0 adds the AMPM marker, before the
  // time when ITIMEMARKPOSN is 1 and after it otherwise, giving for example "hh:mm:ss AMPM".
  const std::string hour = Number(lookup, L::ITLZERO, 0) == 1 ? "hh" : "h";
  std::string prefix, suffix;
  if (Number(lookup, L::ITIME, 0) == 0) {
    if (Number(lookup, L::ITIMEMARKPOSN, 0) == 1)
      prefix = "AMPM ";
    else
      suffix = " AMPM";
  }
  s.ShortTimeFormat = prefix + hour + ":mm" + suffix;
  s.LongTimeFormat = prefix + hour + ":mm:ss" + suffix;
}

}  // namespace

// Overwrites only the fields that Load sets; every other field in settings keeps its value.
void LoadLocaleFormatSettings(TFormatSettings& settings, std::uint32_t lcid, const TLocaleInfoLookup& lookup) {
  Load(settings, lcid, lookup);
}

}  // namespace delphi
