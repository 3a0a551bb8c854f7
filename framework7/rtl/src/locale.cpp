/*
 * Keeps the locale chosen for the process, read lazily from the thread locale, and a generation
 * counter that grows on every SetLocale so callers can tell that a change happened. SetLocale also
 * reloads the global FormatSettings from the new locale. The other functions read locale values
 * through OsServices, with a fallback text when a query fails.
 */
#include "framework7/rtl/locale.h"

#include "delphi/locale_formats.h"

#include "delphi/conversions.h"
#include "delphi/format_settings.h"
#include "framework7/rtl/os_services.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {

namespace L = locale_info;

struct LocaleState {
  // known is kept apart from lcid, so no LCID value has to mark the unknown state.
  bool known = false;
  LCID lcid = 0;
  int generation = 0;
};
LocaleState& State() {
  static LocaleState state;
  return state;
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
  // The generation grows even when the same locale is set again.
  ++State().generation;
  LoadLocaleFormatSettings(FormatSettings(), lcid,
                           [lcid](std::uint32_t type, std::string& text) { return GetLocaleInfo(lcid, type, text); });
  return previous;
}

int CWinLocaleService::Generation() { return State().generation; }

bool CWinLocaleService::GetLocaleInfo(LCID lcid, std::uint32_t type, std::string& text) {
  return OsServices().GetLocaleInfo(lcid, type, text);
}

std::string CWinLocaleService::GetLocaleInfoDef(LCID lcid, std::uint32_t type, const std::string& defaultValue) {
  std::string text;
  // The default is returned whenever the query fails.
  return GetLocaleInfo(lcid, type, text) ? text : defaultValue;
}

std::string CWinLocaleService::GetLanguageCode(LCID lcid, int length) {
  // A failed query gives an empty code; otherwise the code is cut to length characters and
  // lowercased.
  return LowerCase(GetLocaleInfoDef(lcid, L::SISO639LANGNAME, "").substr(0, std::size_t(length)));
}

std::string CWinLocaleService::GetCountryCode(LCID lcid, int length) {
  // Works like the language code, but uppercased.
  return UpperCase(GetLocaleInfoDef(lcid, L::SISO3166CTRYNAME, "").substr(0, std::size_t(length)));
}

}  // namespace fw7
