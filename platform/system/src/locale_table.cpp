/*
 * Holds the built-in data for four locales. Each locale has a map of item texts plus a pointer to
 * a shared set of month and day names, and kCommon supplies items the locale map lacks. Lookup
 * answers a day or month name id from the name arrays, then tries the locale's own map, then
 * kCommon. Locales lists the table's keys.
 */
#include "locale_table.h"

#include <array>
#include <map>

namespace win::locale_table {

namespace {

// Month and day names of one language; days from Monday, as Windows numbers them.
struct Names {
  // Arrays are indexed by the item id minus the first id of its range, so index 0 of days is
  // Monday, matching LOCALE_SDAYNAME1.
  std::array<const char*, 12> months, shortMonths;
  std::array<const char*, 7> days, shortDays;
};

// items holds only this locale's own values, and names points to a Names shared between locales,
// so both English locales use kEnglish.
struct LocaleData {
  std::map<LCTYPE, const char*> items;
  const Names* names;
};

const Names kEnglish = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}};

const Names kGerman = {
    {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}};

// Each string literal that is split after a hexadecimal escape is split because escapes consume
// every following hex digit. Without the split, the 'c' of "cembre" would join the escape.
const Names kFrench = {
    {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre", "novembre",
     "d\xE9"
     "cembre"},
    {"janv.", "f\xE9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\xFBt", "sept.", "oct.", "nov.",
     "d\xE9"
     "c."},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."}};

// Items every locale here shares (Gregorian calendar, Western digits, code
// page 1252); a locale's own entry wins.
const std::map<LCTYPE, const char*> kCommon = {
    {LOCALE_IDEFAULTANSICODEPAGE, "1252"}, {LOCALE_SNATIVEDIGITS, "0123456789"}, {LOCALE_SGROUPING, "3;0"},
    {LOCALE_SMONGROUPING, "3;0"},          {LOCALE_IDIGITS, "2"},                {LOCALE_ILZERO, "1"},
    {LOCALE_INEGNUMBER, "1"},              {LOCALE_ICURRDIGITS, "2"},            {LOCALE_IINTLCURRDIGITS, "2"},
    {LOCALE_ICENTURY, "1"},                {LOCALE_ITIMEMARKPOSN, "0"},          {LOCALE_ICALENDARTYPE, "1"},
    {LOCALE_SPOSITIVESIGN, ""},            {LOCALE_SNEGATIVESIGN, "-"},          {LOCALE_STIME, ":"},
};

// Windows' values for these locales (code page 1252: "\x80" is the euro sign,
// "\xA3" the pound sign, "\xA0" the no-break space).
const std::map<LCID, LocaleData>& Table() {
  // Built once on first use, with thread-safe initialisation of the function-local static. The
  // same splitting of literals after an escape applies to the French native language name. The map
  // keeps locales in ascending id order.
  static const std::map<LCID, LocaleData> table = {
      {0x0407,
       {{{LOCALE_ILANGUAGE, "0407"}, {LOCALE_SLANGUAGE, "German (Germany)"}, {LOCALE_SENGLANGUAGE, "German"},
         {LOCALE_SNATIVELANGNAME, "Deutsch"}, {LOCALE_SABBREVLANGNAME, "DEU"}, {LOCALE_ICOUNTRY, "49"},
         {LOCALE_SCOUNTRY, "Germany"}, {LOCALE_SENGCOUNTRY, "Germany"}, {LOCALE_SNATIVECTRYNAME, "Deutschland"},
         {LOCALE_SABBREVCTRYNAME, "DEU"}, {LOCALE_IDEFAULTLANGUAGE, "0407"}, {LOCALE_IDEFAULTCOUNTRY, "49"},
         {LOCALE_IDEFAULTCODEPAGE, "850"}, {LOCALE_SISO639LANGNAME, "de"}, {LOCALE_SISO3166CTRYNAME, "DE"},
         {LOCALE_SISO639LANGNAME2, "deu"}, {LOCALE_SISO3166CTRYNAME2, "DEU"}, {LOCALE_SLIST, ";"},
         {LOCALE_IMEASURE, "0"}, {LOCALE_IPAPERSIZE, "9"}, {LOCALE_SDECIMAL, ","}, {LOCALE_STHOUSAND, "."},
         {LOCALE_SCURRENCY, "\x80"}, {LOCALE_SINTLSYMBOL, "EUR"}, {LOCALE_SMONDECIMALSEP, ","},
         {LOCALE_SMONTHOUSANDSEP, "."}, {LOCALE_ICURRENCY, "3"}, {LOCALE_INEGCURR, "8"}, {LOCALE_SDATE, "."},
         {LOCALE_SSHORTDATE, "dd.MM.yyyy"}, {LOCALE_SLONGDATE, "dddd, d. MMMM yyyy"},
         {LOCALE_STIMEFORMAT, "HH:mm:ss"}, {LOCALE_IDATE, "1"}, {LOCALE_ILDATE, "1"}, {LOCALE_ITIME, "1"},
         {LOCALE_ITLZERO, "1"}, {LOCALE_IDAYLZERO, "1"}, {LOCALE_IMONLZERO, "1"}, {LOCALE_S1159, ""},
         {LOCALE_S2359, ""}, {LOCALE_IFIRSTDAYOFWEEK, "0"}},
        &kGerman}},
      {0x0409,
       {{{LOCALE_ILANGUAGE, "0409"}, {LOCALE_SLANGUAGE, "English (United States)"}, {LOCALE_SENGLANGUAGE, "English"},
         {LOCALE_SNATIVELANGNAME, "English"}, {LOCALE_SABBREVLANGNAME, "ENU"}, {LOCALE_ICOUNTRY, "1"},
         {LOCALE_SCOUNTRY, "United States"}, {LOCALE_SENGCOUNTRY, "United States"},
         {LOCALE_SNATIVECTRYNAME, "United States"}, {LOCALE_SABBREVCTRYNAME, "USA"},
         {LOCALE_IDEFAULTLANGUAGE, "0409"}, {LOCALE_IDEFAULTCOUNTRY, "1"}, {LOCALE_IDEFAULTCODEPAGE, "437"},
         {LOCALE_SISO639LANGNAME, "en"}, {LOCALE_SISO3166CTRYNAME, "US"}, {LOCALE_SISO639LANGNAME2, "eng"},
         {LOCALE_SISO3166CTRYNAME2, "USA"}, {LOCALE_SLIST, ","}, {LOCALE_IMEASURE, "1"}, {LOCALE_IPAPERSIZE, "1"},
         {LOCALE_SDECIMAL, "."}, {LOCALE_STHOUSAND, ","}, {LOCALE_SCURRENCY, "$"}, {LOCALE_SINTLSYMBOL, "USD"},
         {LOCALE_SMONDECIMALSEP, "."}, {LOCALE_SMONTHOUSANDSEP, ","}, {LOCALE_ICURRENCY, "0"},
         {LOCALE_INEGCURR, "0"}, {LOCALE_SDATE, "/"}, {LOCALE_SSHORTDATE, "M/d/yyyy"},
         {LOCALE_SLONGDATE, "dddd, MMMM d, yyyy"}, {LOCALE_STIMEFORMAT, "h:mm:ss tt"}, {LOCALE_IDATE, "0"},
         {LOCALE_ILDATE, "0"}, {LOCALE_ITIME, "0"}, {LOCALE_ITLZERO, "0"}, {LOCALE_IDAYLZERO, "0"},
         {LOCALE_IMONLZERO, "0"}, {LOCALE_S1159, "AM"}, {LOCALE_S2359, "PM"}, {LOCALE_IFIRSTDAYOFWEEK, "6"}},
        &kEnglish}},
      {0x040C,
       {{{LOCALE_ILANGUAGE, "040c"}, {LOCALE_SLANGUAGE, "French (France)"}, {LOCALE_SENGLANGUAGE, "French"},
         {LOCALE_SNATIVELANGNAME, "fran\xE7" "ais"}, {LOCALE_SABBREVLANGNAME, "FRA"}, {LOCALE_ICOUNTRY, "33"},
         {LOCALE_SCOUNTRY, "France"}, {LOCALE_SENGCOUNTRY, "France"}, {LOCALE_SNATIVECTRYNAME, "France"},
         {LOCALE_SABBREVCTRYNAME, "FRA"}, {LOCALE_IDEFAULTLANGUAGE, "040c"}, {LOCALE_IDEFAULTCOUNTRY, "33"},
         {LOCALE_IDEFAULTCODEPAGE, "850"}, {LOCALE_SISO639LANGNAME, "fr"}, {LOCALE_SISO3166CTRYNAME, "FR"},
         {LOCALE_SISO639LANGNAME2, "fra"}, {LOCALE_SISO3166CTRYNAME2, "FRA"}, {LOCALE_SLIST, ";"},
         {LOCALE_IMEASURE, "0"}, {LOCALE_IPAPERSIZE, "9"}, {LOCALE_SDECIMAL, ","}, {LOCALE_STHOUSAND, "\xA0"},
         {LOCALE_SCURRENCY, "\x80"}, {LOCALE_SINTLSYMBOL, "EUR"}, {LOCALE_SMONDECIMALSEP, ","},
         {LOCALE_SMONTHOUSANDSEP, "\xA0"}, {LOCALE_ICURRENCY, "3"}, {LOCALE_INEGCURR, "8"}, {LOCALE_SDATE, "/"},
         {LOCALE_SSHORTDATE, "dd/MM/yyyy"}, {LOCALE_SLONGDATE, "dddd d MMMM yyyy"},
         {LOCALE_STIMEFORMAT, "HH:mm:ss"}, {LOCALE_IDATE, "1"}, {LOCALE_ILDATE, "1"}, {LOCALE_ITIME, "1"},
         {LOCALE_ITLZERO, "1"}, {LOCALE_IDAYLZERO, "1"}, {LOCALE_IMONLZERO, "1"}, {LOCALE_S1159, ""},
         {LOCALE_S2359, ""}, {LOCALE_IFIRSTDAYOFWEEK, "0"}},
        &kFrench}},
      {0x0809,
       {{{LOCALE_ILANGUAGE, "0809"}, {LOCALE_SLANGUAGE, "English (United Kingdom)"}, {LOCALE_SENGLANGUAGE, "English"},
         {LOCALE_SNATIVELANGNAME, "English"}, {LOCALE_SABBREVLANGNAME, "ENG"}, {LOCALE_ICOUNTRY, "44"},
         {LOCALE_SCOUNTRY, "United Kingdom"}, {LOCALE_SENGCOUNTRY, "United Kingdom"},
         {LOCALE_SNATIVECTRYNAME, "United Kingdom"}, {LOCALE_SABBREVCTRYNAME, "GBR"},
         {LOCALE_IDEFAULTLANGUAGE, "0809"}, {LOCALE_IDEFAULTCOUNTRY, "44"}, {LOCALE_IDEFAULTCODEPAGE, "850"},
         {LOCALE_SISO639LANGNAME, "en"}, {LOCALE_SISO3166CTRYNAME, "GB"}, {LOCALE_SISO639LANGNAME2, "eng"},
         {LOCALE_SISO3166CTRYNAME2, "GBR"}, {LOCALE_SLIST, ","}, {LOCALE_IMEASURE, "0"}, {LOCALE_IPAPERSIZE, "9"},
         {LOCALE_SDECIMAL, "."}, {LOCALE_STHOUSAND, ","}, {LOCALE_SCURRENCY, "\xA3"}, {LOCALE_SINTLSYMBOL, "GBP"},
         {LOCALE_SMONDECIMALSEP, "."}, {LOCALE_SMONTHOUSANDSEP, ","}, {LOCALE_ICURRENCY, "0"},
         {LOCALE_INEGCURR, "1"}, {LOCALE_SDATE, "/"}, {LOCALE_SSHORTDATE, "dd/MM/yyyy"},
         {LOCALE_SLONGDATE, "dd MMMM yyyy"}, {LOCALE_STIMEFORMAT, "HH:mm:ss"}, {LOCALE_IDATE, "1"},
         {LOCALE_ILDATE, "1"}, {LOCALE_ITIME, "1"}, {LOCALE_ITLZERO, "1"}, {LOCALE_IDAYLZERO, "1"},
         {LOCALE_IMONLZERO, "1"}, {LOCALE_S1159, "AM"}, {LOCALE_S2359, "PM"}, {LOCALE_IFIRSTDAYOFWEEK, "0"}},
        &kEnglish}},
  };
  return table;
}

// With first 0x2A and count 7, ids 0x2A through 0x30 match.
bool InRange(LCTYPE type, LCTYPE first, LCTYPE count) { return type >= first && type < first + count; }

}  // namespace

// An unknown locale fails before any item is checked. An item whose text is empty, such as
// LOCALE_SPOSITIVESIGN, still succeeds with "".
bool Lookup(LCID locale, LCTYPE type, std::string& text) {
  auto it = Table().find(locale);
  if (it == Table().end()) return false;
  const LocaleData& d = it->second;
  // Example: 0x2C on 0x0409 gives days[2], "Wednesday". The four name ranges are tested before the
  // maps, so a map entry with one of those ids is never reached.
  if (InRange(type, LOCALE_SDAYNAME1, 7)) return text = d.names->days[type - LOCALE_SDAYNAME1], true;
  if (InRange(type, LOCALE_SABBREVDAYNAME1, 7)) return text = d.names->shortDays[type - LOCALE_SABBREVDAYNAME1], true;
  if (InRange(type, LOCALE_SMONTHNAME1, 12)) return text = d.names->months[type - LOCALE_SMONTHNAME1], true;
  if (InRange(type, LOCALE_SABBREVMONTHNAME1, 12))
    return text = d.names->shortMonths[type - LOCALE_SABBREVMONTHNAME1], true;
  // The locale's own map is searched first and kCommon only on a miss, which lets a locale
  // override a shared item.
  auto item = d.items.find(type);
  if (item == d.items.end()) {
    item = kCommon.find(type);
    if (item == kCommon.end()) return false;
  }
  text = item->second;
  return true;
}

// Follows the map's ordering, giving 0x0407, 0x0409, 0x040C and 0x0809.
std::vector<LCID> Locales() {
  std::vector<LCID> list;
  for (const auto& entry : Table()) list.push_back(entry.first);
  return list;
}

}  // namespace win::locale_table
