/*
 * Reads locale data through the Windows locale API for the framework's locale database, and
 * describes a locale as a CLocale. Lookups go through ReadLocaleInfo. EnumerateLocales collects
 * locale ids through a file-level pointer that the callback appends to. SelectFormatLocale records
 * the format locale and loads the global format settings from it. CLocale fills its language and
 * country codes from CSystem::LocaleDatabase() each time its id is set.
 */
#include "framework6/rtl/locales.h"

#include <cstdio>
#include <cstdlib>

#include "delphi/conversions.h"
#include "delphi/locale_formats.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/system.h"
#include "platform/locale.h"

namespace fw6 {

namespace {

// Set only by SelectFormatLocale; 0 until then.
LCID formatLocale = 0;

// The item's text, asked for its length first; false for none.
bool ReadLocaleInfo(LCID locale, std::uint32_t type, std::string& text) {
  // Called with no buffer, GetLocaleInfoA returns the size needed, including the terminator.
  const int n = win::GetLocaleInfoA(locale, type, nullptr, 0);
  if (n < 1) return false;
  std::string data(std::size_t(n), '\0');
  if (win::GetLocaleInfoA(locale, type, data.data(), n) < 1) return false;
  // Cutting at the first null keeps the terminator out of the text.
  text = data.substr(0, data.find('\0'));
  return true;
}

// Keeps at most length characters and then forces case; "us" with upper true becomes "US". A
// failed read leaves code unchanged.
bool Code(LCID locale, std::uint32_t type, std::size_t length, bool upper, std::string& code) {
  std::string name;
  if (!ReadLocaleInfo(locale, type, name)) return false;
  name = name.substr(0, length);
  code = upper ? delphi::UpperCase(name) : delphi::LowerCase(name);
  return true;
}

// The enumeration callback gets no context argument, so the target list is reached through this
// pointer, which is set only while EnumerateLocales runs.
std::vector<std::string>* enumerated = nullptr;
win::BOOL CollectLocale(win::LPSTR text) {
  enumerated->push_back(text);
  return win::TRUE;
}

std::vector<std::string> EnumerateLocales(win::DWORD flags) {
  std::vector<std::string> list;
  enumerated = &list;
  win::EnumSystemLocalesA(&CollectLocale, flags);
  enumerated = nullptr;
  return list;
}

}  // namespace

LCID FormatLocale() { return formatLocale; }

void* CAbstractLocaleDatabase::FindInterface(const TGUID& iid) {
  if (iid == ILocaleDatabase::IID) return static_cast<ILocaleDatabase*>(this);
  return CComponent::FindInterface(iid);
}

// Enumerated ids arrive as hex text and are added as decimal strings, so "00000409" becomes
// "1033".
bool CWinLocaleDatabase::GetLocales(TStrings& strings) {
  for (const std::string& text : EnumerateLocales(win::LCID_INSTALLED))
    strings.Add(std::to_string(std::strtoul(text.c_str(), nullptr, 16)));
  return true;
}

LCID CWinLocaleDatabase::DefaultLocale() { return win::GetThreadLocale(); }

bool CWinLocaleDatabase::LanguageCode(LCID locale, std::string& code) {
  return Code(locale, win::LOCALE_SISO639LANGNAME, 2, false, code);
}
// The three-letter codes come from the three-letter names: the two-letter
// names cut to three characters would still be two letters.
bool CWinLocaleDatabase::LanguageCode3(LCID locale, std::string& code) {
  return Code(locale, win::LOCALE_SISO639LANGNAME2, 3, false, code);
}
bool CWinLocaleDatabase::CountryCode(LCID locale, std::string& code) {
  return Code(locale, win::LOCALE_SISO3166CTRYNAME, 2, true, code);
}
bool CWinLocaleDatabase::CountryCode3(LCID locale, std::string& code) {
  return Code(locale, win::LOCALE_SISO3166CTRYNAME2, 3, true, code);
}

bool CWinLocaleDatabase::FindLocale(const std::string& language, const std::string& country, LCID& locale) {
  for (const std::string& text : EnumerateLocales(win::LCID_SUPPORTED)) {
    // The id is parsed as hex from a slice of the enumerated text. The first supported locale
    // whose language and country codes both match, ignoring case, is returned.
    const LCID id = LCID(std::strtoul(CString::CopyRange(text, 5, 8).c_str(), nullptr, 16));
    std::string l, c;
    if (LanguageCode(id, l) && CountryCode(id, c) && delphi::SameText(l, language) && delphi::SameText(c, country)) {
      locale = id;
      return true;
    }
  }
  return false;
}

// Kinds 100 and 101 map to the language and country names, 102 always fails, and any other kind
// goes to the API as a locale info type. text is cleared first, so a failed read leaves it empty.
bool CWinLocaleDatabase::LocaleInfo(LCID locale, std::uint32_t kind, std::string& text) {
  text.clear();
  switch (kind) {
    case 100: return ReadLocaleInfo(locale, win::LOCALE_SLANGUAGE, text);
    case 101: return ReadLocaleInfo(locale, win::LOCALE_SCOUNTRY, text);
    case 102: return false;
    default: return ReadLocaleInfo(locale, kind, text);
  }
}

// Text that does not parse gives 1; InitFramework reads 0 as millimetres and 1 as inches.
bool CWinLocaleDatabase::MeasurementSystem(LCID locale, int& value) {
  std::string text;
  if (!ReadLocaleInfo(locale, win::LOCALE_IMEASURE, text)) return false;
  value = delphi::StrToIntDef(text, 1);
  return true;
}

// Locale 0 loads the settings of 1033 instead, both for the settings call and for the info reader,
// while formatLocale still records 0.
void CWinLocaleDatabase::SelectFormatLocale(LCID locale) {
  formatLocale = locale;
  delphi::LoadLocaleFormatSettings(delphi::FormatSettings(), locale == 0 ? 1033 : locale,
                                   [locale](std::uint32_t type, std::string& text) {
                                     return ReadLocaleInfo(locale == 0 ? 1033 : locale, type, text);
                                   });
}

// CLocale

CLocale::CLocale() { SetLocale(CSystem::LocaleDatabase()->DefaultLocale()); }

CLocale::CLocale(LCID locale) { SetLocale(locale); }

// The variant is cleared. With the Windows database, a failed code lookup leaves the previous
// language or country in place.
void CLocale::SetLocale(LCID locale) {
  id_ = locale;
  auto database = CSystem::LocaleDatabase();
  database->LanguageCode(locale, language_);
  database->CountryCode(locale, country_);
  variant_.clear();
}

// Copies all four fields from another CLocale; any other source goes to the base class.
void CLocale::Assign(const TPersistent* source) {
  if (const auto* l = dynamic_cast<const CLocale*>(source)) {
    id_ = l->id_;
    language_ = l->language_;
    country_ = l->country_;
    variant_ = l->variant_;
    return;
  }
  CCloneablePersistent::Assign(source);
}

// Equal only when the other object is a CLocale with the same id; codes and variant are not
// compared.
bool CLocale::Equals(IObject* other) {
  auto* l = other ? dynamic_cast<CLocale*>(other->GetObject()) : nullptr;
  return l && l->id_ == id_;
}

std::string CLocale::ToString() {
  std::string text = std::string(res::SLocaleId) + ": " + std::to_string(id_) + "\r\n" + res::SLanguage + ": " +
                     language_ + "\r\n" + res::SCountry + ": " + country_;
  if (!variant_.empty()) text += std::string("\r\n") + res::SVariant + ": " + variant_;
  return text;
}

// Appends without clearing list first. Ids that do not parse as integers, or that fall outside the
// unsigned 32-bit range, are skipped.
void CLocale::GetAvailableLocales(std::vector<CLocale*>& list) {
  TStringList ids;
  CSystem::LocaleDatabase()->GetLocales(ids);
  for (int i = 0; i < ids.Count(); ++i) {
    std::int64_t id = 0;
    if (delphi::TryStrToInt64(ids.Get(i), id) && id >= 0 && id <= 0xFFFFFFFFLL) list.push_back(New<CLocale>(LCID(id)));
  }
}

}  // namespace fw6
