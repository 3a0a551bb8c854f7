/*
 * Holds a fixed table of locale settings for four locale identifiers and answers single lookups
 * from it by identifier and item type. Each LocaleData pairs a map from item type to text with
 * arrays of month and day names, and the two English entries share the same name arrays.
 * LookupLocaleInfo maps the day and month name item ranges to an index into those arrays and sends
 * every other type to the map. An unknown identifier or item type yields false and leaves the
 * output text as it was.
 */
#include "locale_table.h"

#include <array>
#include <map>

#include "framework7/rtl/locale.h"

namespace fw7 {

namespace {

namespace L = locale_info;

// Per-locale data: items holds the scalar settings keyed by item type, and each array holds full
// or short names indexed from the first constant of its item range.
struct LocaleData {
  std::map<std::uint32_t, std::string> items;
  std::array<const char*, 12> months, shortMonths;
  std::array<const char*, 7> days, shortDays;  // Monday first, as Windows numbers them
};

// Shared by both English entries, so a change here affects each of them.
const std::array<const char*, 12> kEnglishMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
const std::array<const char*, 12> kEnglishShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<const char*, 7> kEnglishDays = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};
const std::array<const char*, 7> kEnglishShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Texts in the Western European code page.
const std::map<std::uint32_t, LocaleData>& Table() {
  // Built once, on the first call, as a function-local static. Item texts are byte strings in the
  // existing code page. Where a hex escape is followed by a letter that is itself a hex digit, the
  // literal is split in two so that the escape ends where intended.
  static const std::map<std::uint32_t, LocaleData> table = {
      {1033,
       {{{L::SISO639LANGNAME, "en"}, {L::SISO3166CTRYNAME, "US"}, {L::SLANGUAGE, "English (United States)"},
         {L::IMEASURE, "1"}, {L::SDECIMAL, "."}, {L::STHOUSAND, ","}, {L::SCURRENCY, "$"}, {L::ICURRENCY, "0"},
         {L::INEGCURR, "0"}, {L::ICURRDIGITS, "2"}, {L::SDATE, "/"}, {L::SSHORTDATE, "M/d/yyyy"},
         {L::SLONGDATE, "dddd, MMMM d, yyyy"}, {L::STIME, ":"}, {L::ITIME, "0"}, {L::ITLZERO, "0"},
         {L::S1159, "AM"}, {L::S2359, "PM"}, {L::SLIST, ","}, {L::ITIMEMARKPOSN, "0"}, {L::ICALENDARTYPE, "1"}},
        kEnglishMonths, kEnglishShortMonths, kEnglishDays, kEnglishShortDays}},
      {2057,
       {{{L::SISO639LANGNAME, "en"}, {L::SISO3166CTRYNAME, "GB"}, {L::SLANGUAGE, "English (United Kingdom)"},
         {L::IMEASURE, "0"}, {L::SDECIMAL, "."}, {L::STHOUSAND, ","}, {L::SCURRENCY, "\xA3"}, {L::ICURRENCY, "0"},
         {L::INEGCURR, "1"}, {L::ICURRDIGITS, "2"}, {L::SDATE, "/"}, {L::SSHORTDATE, "dd/MM/yyyy"},
         {L::SLONGDATE, "dd MMMM yyyy"}, {L::STIME, ":"}, {L::ITIME, "1"}, {L::ITLZERO, "1"}, {L::S1159, "AM"},
         {L::S2359, "PM"}, {L::SLIST, ","}, {L::ITIMEMARKPOSN, "0"}, {L::ICALENDARTYPE, "1"}},
        kEnglishMonths, kEnglishShortMonths, kEnglishDays, kEnglishShortDays}},
      {1031,
       {{{L::SISO639LANGNAME, "de"}, {L::SISO3166CTRYNAME, "DE"}, {L::SLANGUAGE, "German (Germany)"},
         {L::IMEASURE, "0"}, {L::SDECIMAL, ","}, {L::STHOUSAND, "."}, {L::SCURRENCY, "\x80"}, {L::ICURRENCY, "3"},
         {L::INEGCURR, "8"}, {L::ICURRDIGITS, "2"}, {L::SDATE, "."}, {L::SSHORTDATE, "dd.MM.yyyy"},
         {L::SLONGDATE, "dddd, d. MMMM yyyy"}, {L::STIME, ":"}, {L::ITIME, "1"}, {L::ITLZERO, "1"}, {L::S1159, ""},
         {L::S2359, ""}, {L::SLIST, ";"}, {L::ITIMEMARKPOSN, "0"}, {L::ICALENDARTYPE, "1"}},
        {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
         "Dezember"},
        {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
        {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
        {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}}},
      {1036,
       {{{L::SISO639LANGNAME, "fr"}, {L::SISO3166CTRYNAME, "FR"}, {L::SLANGUAGE, "French (France)"},
         {L::IMEASURE, "0"}, {L::SDECIMAL, ","}, {L::STHOUSAND, "\xA0"}, {L::SCURRENCY, "\x80"}, {L::ICURRENCY, "3"},
         {L::INEGCURR, "8"}, {L::ICURRDIGITS, "2"}, {L::SDATE, "/"}, {L::SSHORTDATE, "dd/MM/yyyy"},
         {L::SLONGDATE, "dddd d MMMM yyyy"}, {L::STIME, ":"}, {L::ITIME, "1"}, {L::ITLZERO, "1"}, {L::S1159, ""},
         {L::S2359, ""}, {L::SLIST, ";"}, {L::ITIMEMARKPOSN, "0"}, {L::ICALENDARTYPE, "1"}},
        {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre",
         "novembre", "d\xE9" "cembre"},
        {"janv.", "f\xE9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\xFBt", "sept.", "oct.", "nov.", "d\xE9" "c."},
        {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
        {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."}}},
  };
  return table;
}

}  // namespace

// Returns true and sets text on a hit. The name ranges are tested before the map, so the map is
// never consulted for those types. Each range assumes its item constants are consecutive.
bool LookupLocaleInfo(std::uint32_t lcid, std::uint32_t type, std::string& text) {
  auto it = Table().find(lcid);
  if (it == Table().end()) return false;
  const LocaleData& d = it->second;
  // The comma expression assigns and then returns true. Example: SDAYNAME1 + 2 gives days[2],
  // which is Wednesday in the English entries because the arrays start on Monday.
  if (type >= L::SDAYNAME1 && type < L::SDAYNAME1 + 7) return text = d.days[type - L::SDAYNAME1], true;
  if (type >= L::SABBREVDAYNAME1 && type < L::SABBREVDAYNAME1 + 7)
    return text = d.shortDays[type - L::SABBREVDAYNAME1], true;
  // Month ranges hold twelve entries: SMONTHNAME1 + 11 gives months[11], which is December in
  // English.
  if (type >= L::SMONTHNAME1 && type < L::SMONTHNAME1 + 12) return text = d.months[type - L::SMONTHNAME1], true;
  if (type >= L::SABBREVMONTHNAME1 && type < L::SABBREVMONTHNAME1 + 12)
    return text = d.shortMonths[type - L::SABBREVMONTHNAME1], true;
  // A type that is present with an empty text, such as S1159 in the German and French entries,
  // still counts as found and returns true with an empty string.
  auto item = d.items.find(type);
  if (item == d.items.end()) return false;
  text = item->second;
  return true;
}

}  // namespace fw7
