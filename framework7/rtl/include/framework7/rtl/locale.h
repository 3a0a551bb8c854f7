// The locale service: the program's current locale and switching its date,
// time and number formats to another Windows locale.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/locale_formats.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

using LCID = std::uint32_t;


class CWinLocaleService {
 public:
  // The current locale; the thread's locale on first use.
  static LCID GetLocale();
  // Stores lcid, reloads the format settings for it and returns the previous one.
  static LCID SetLocale(LCID lcid);

  static bool GetLocaleInfo(LCID lcid, std::uint32_t type, std::string& text);
  static std::string GetLocaleInfoDef(LCID lcid, std::uint32_t type, const std::string& defaultValue);
  static std::string GetLanguageCode(LCID lcid, int length = 2);
  static std::string GetCountryCode(LCID lcid, int length = 2);
  // Counts the changes of the locale, so that holders of derived data know
  // when to rebuild it.
  static int Generation();
};

}  // namespace fw7
