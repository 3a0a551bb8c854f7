#include "framework7/rtl/locale.h"

#include "delphi/conversions.h"
#include "delphi/format_settings.h"
#include "framework7/rtl/os_services.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {

namespace L = locale_info;

struct LocaleState {
  bool known = false;
  LCID lcid = 0;
  int generation = 0;
};
LocaleState& State() {
  static LocaleState state;
  return state;
}

constexpr int LANG_CHINESE = 0x04, LANG_JAPANESE = 0x11, LANG_KOREAN = 0x12;

char FirstChar(LCID lcid, std::uint32_t type, char defaultValue) {
  const std::string s = CWinLocaleService::GetLocaleInfoDef(lcid, type, std::string(1, defaultValue));
  return s.empty() ? defaultValue : s[0];
}

int Number(LCID lcid, std::uint32_t type, int defaultValue) {
  return StrToIntDef(CWinLocaleService::GetLocaleInfoDef(lcid, type, std::to_string(defaultValue)), defaultValue);
}

// Era letters have no meaning outside the eastern calendars; the other
// languages keep their formats as the locale gives them.
std::string ConvertDateFormat(const std::string& format, int primaryLanguage, int calendar) {
  std::string out;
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

void ReloadFormatSettings(LCID lcid) {
  if (lcid == 0) lcid = 1033;
  TFormatSettings& s = FormatSettings();
  const TFormatSettings defaults;
  const int primary = int(lcid & 0x3FF);
  for (int m = 0; m < 12; ++m) {
    s.ShortMonthNames[m] = CWinLocaleService::GetLocaleInfoDef(lcid, L::SABBREVMONTHNAME1 + m, "");
    if (s.ShortMonthNames[m].empty()) s.ShortMonthNames[m] = defaults.ShortMonthNames[m];
    s.LongMonthNames[m] = CWinLocaleService::GetLocaleInfoDef(lcid, L::SMONTHNAME1 + m, "");
    if (s.LongMonthNames[m].empty()) s.LongMonthNames[m] = defaults.LongMonthNames[m];
  }
  for (int d = 0; d < 7; ++d) {
    const std::uint32_t windowsDay = std::uint32_t((d + 6) % 7);  // Windows counts from Monday
    s.ShortDayNames[d] = CWinLocaleService::GetLocaleInfoDef(lcid, L::SABBREVDAYNAME1 + windowsDay, "");
    if (s.ShortDayNames[d].empty()) s.ShortDayNames[d] = defaults.ShortDayNames[d];
    s.LongDayNames[d] = CWinLocaleService::GetLocaleInfoDef(lcid, L::SDAYNAME1 + windowsDay, "");
    if (s.LongDayNames[d].empty()) s.LongDayNames[d] = defaults.LongDayNames[d];
  }
  s.CurrencyString = CWinLocaleService::GetLocaleInfoDef(lcid, L::SCURRENCY, "");
  s.CurrencyFormat = Number(lcid, L::ICURRENCY, 0);
  s.NegCurrFormat = Number(lcid, L::INEGCURR, 0);
  s.ThousandSeparator = FirstChar(lcid, L::STHOUSAND, ',');
  s.DecimalSeparator = FirstChar(lcid, L::SDECIMAL, '.');
  s.CurrencyDecimals = Number(lcid, L::ICURRDIGITS, 0);
  s.DateSeparator = FirstChar(lcid, L::SDATE, '/');
  const int calendar = Number(lcid, L::ICALENDARTYPE, 1);
  s.ShortDateFormat = ConvertDateFormat(CWinLocaleService::GetLocaleInfoDef(lcid, L::SSHORTDATE, "m/d/yy"), primary, calendar);
  s.LongDateFormat =
      ConvertDateFormat(CWinLocaleService::GetLocaleInfoDef(lcid, L::SLONGDATE, "mmmm d, yyyy"), primary, calendar);
  s.TimeSeparator = FirstChar(lcid, L::STIME, ':');
  s.TimeAMString = CWinLocaleService::GetLocaleInfoDef(lcid, L::S1159, "am");
  s.TimePMString = CWinLocaleService::GetLocaleInfoDef(lcid, L::S2359, "pm");
  s.ListSeparator = FirstChar(lcid, L::SLIST, ',');
  const std::string hour = Number(lcid, L::ITLZERO, 0) == 1 ? "hh" : "h";
  std::string prefix, suffix;
  if (Number(lcid, L::ITIME, 0) == 0) {
    if (Number(lcid, L::ITIMEMARKPOSN, 0) == 1)
      prefix = "AMPM ";
    else
      suffix = " AMPM";
  }
  s.ShortTimeFormat = prefix + hour + ":mm" + suffix;
  s.LongTimeFormat = prefix + hour + ":mm:ss" + suffix;
}

}  // namespace

LCID CWinLocaleService::GetLocale() {
  LocaleState& s = State();
  if (!s.known) {
    s.lcid = OsServices().ThreadLocale();
    s.known = true;
  }
  return s.lcid;
}

LCID CWinLocaleService::SetLocale(LCID lcid) {
  const LCID previous = GetLocale();
  State().lcid = lcid;
  ++State().generation;
  ReloadFormatSettings(lcid);
  return previous;
}

int CWinLocaleService::Generation() { return State().generation; }

bool CWinLocaleService::GetLocaleInfo(LCID lcid, std::uint32_t type, std::string& text) {
  return OsServices().GetLocaleInfo(lcid, type, text);
}

std::string CWinLocaleService::GetLocaleInfoDef(LCID lcid, std::uint32_t type, const std::string& defaultValue) {
  std::string text;
  return GetLocaleInfo(lcid, type, text) ? text : defaultValue;
}

std::string CWinLocaleService::GetLanguageCode(LCID lcid, int length) {
  return LowerCase(GetLocaleInfoDef(lcid, L::SISO639LANGNAME, "").substr(0, std::size_t(length)));
}

std::string CWinLocaleService::GetCountryCode(LCID lcid, int length) {
  return UpperCase(GetLocaleInfoDef(lcid, L::SISO3166CTRYNAME, "").substr(0, std::size_t(length)));
}

}  // namespace fw7
