// Loading the format settings from a locale (the platform's
// GetFormatSettings): month and day names, separators, currency, date and
// time formats, from a locale's items (Windows' LOCALE_* numbers) asked
// through a lookup, with the run time's defaults where the locale gives none.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "delphi/format_settings.h"

namespace delphi {

// The locale items the loader asks for.
namespace locale_info {
inline constexpr std::uint32_t SLANGUAGE = 0x0002;
inline constexpr std::uint32_t SCOUNTRY = 0x0006;
inline constexpr std::uint32_t SLIST = 0x000C;
inline constexpr std::uint32_t IMEASURE = 0x000D;
inline constexpr std::uint32_t SDECIMAL = 0x000E;
inline constexpr std::uint32_t STHOUSAND = 0x000F;
inline constexpr std::uint32_t SCURRENCY = 0x0014;
inline constexpr std::uint32_t ICURRDIGITS = 0x0019;
inline constexpr std::uint32_t ICURRENCY = 0x001B;
inline constexpr std::uint32_t INEGCURR = 0x001C;
inline constexpr std::uint32_t SDATE = 0x001D;
inline constexpr std::uint32_t STIME = 0x001E;
inline constexpr std::uint32_t SSHORTDATE = 0x001F;
inline constexpr std::uint32_t SLONGDATE = 0x0020;
inline constexpr std::uint32_t ITIME = 0x0023;      // 0: 12-hour clock, 1: 24-hour clock
inline constexpr std::uint32_t ITLZERO = 0x0025;    // 1: hours with a leading zero
inline constexpr std::uint32_t S1159 = 0x0028;
inline constexpr std::uint32_t S2359 = 0x0029;
inline constexpr std::uint32_t SDAYNAME1 = 0x002A;  // Monday; 7 names
inline constexpr std::uint32_t SABBREVDAYNAME1 = 0x0031;
inline constexpr std::uint32_t SMONTHNAME1 = 0x0038;  // 12 names
inline constexpr std::uint32_t SABBREVMONTHNAME1 = 0x0044;
inline constexpr std::uint32_t SISO639LANGNAME = 0x0059;
inline constexpr std::uint32_t SISO3166CTRYNAME = 0x005A;
inline constexpr std::uint32_t ITIMEMARKPOSN = 0x1005;  // 1: the marker comes first
inline constexpr std::uint32_t ICALENDARTYPE = 0x1009;
}  // namespace locale_info

// A locale item's text; false when the locale gives none.
using TLocaleInfoLookup = std::function<bool(std::uint32_t type, std::string& text)>;

// Fills settings from the locale lcid (0 counts as 1033). Era calendars (3
// to 5) turn "gg", "yyyy", "yy" and "y" of the date formats into "ggg",
// "eeee", "ee" and "e"; Chinese, Japanese and Korean formats lose "g".
void LoadLocaleFormatSettings(TFormatSettings& settings, std::uint32_t lcid, const TLocaleInfoLookup& lookup);

}  // namespace delphi
