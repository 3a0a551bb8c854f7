/*
 * Describes locales and number formats. CCultureInfo holds one locale's name, display name and
 * measurement system, with a cached current instance that is rebuilt whenever the chosen locale
 * changes. CFormatInfo subclasses load their settings with the current culture's locale switched
 * in. CNumberFormatInfo keeps decimals and separators and can swap its separators into the global
 * FormatSettings for as long as FormatNumber formats with them.
 */
#include "framework7/rtl/globalization.h"

#include <cmath>

#include "delphi/conversions.h"
#include "delphi/format_settings.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/utils.h"

namespace fw7 {

CCultureInfo::CCultureInfo(LCID lcid) : lcid_(lcid) {
  // The name joins the lowercase language code and the uppercase country code with a hyphen.
  name_ = CWinLocaleService::GetLanguageCode(lcid) + "-" + CWinLocaleService::GetCountryCode(lcid);
  displayName_ = CWinLocaleService::GetLocaleInfoDef(lcid, locale_info::SLANGUAGE, "");
  // A missing or non-numeric measurement value falls back to 1.
  measurement_ = StrToIntDef(CWinLocaleService::GetLocaleInfoDef(lcid, locale_info::IMEASURE, "1"), 1);
}

CCultureInfo& CCultureInfo::Current() {
  static TOwned<CCultureInfo>* current = new TOwned<CCultureInfo>;  // lives to the process end
  const LCID lcid = CWinLocaleService::GetLocale();
  // Rebuilt when the locale chosen through CWinLocaleService differs from the cached one.
  if (!*current || (*current)->Lcid() != lcid) current->reset(new CCultureInfo(lcid));
  return **current;
}

void CFormatInfo::AfterConstruction() {
  CObject::AfterConstruction();
  // SetLocale also reloads FormatSettings, so LoadSettings reads values for this locale; the
  // previous locale is restored on both exits.
  const LCID previous = CWinLocaleService::SetLocale(CCultureInfo::Current().Lcid());
  try {
    LoadSettings();
  } catch (...) {
    CWinLocaleService::SetLocale(previous);
    throw;
  }
  CWinLocaleService::SetLocale(previous);
}

void CNumberFormatInfo::LoadSettings() {
  DecimalSeparator = FormatSettings().DecimalSeparator;
  ThousandSeparator = FormatSettings().ThousandSeparator;
}

void CNumberFormatInfo::Assign(const CFormatInfo& source) {
  // A source of another format class is ignored, leaving this object unchanged.
  if (const auto* s = dynamic_cast<const CNumberFormatInfo*>(&source)) {
    Decimals = s->Decimals;
    DecimalSeparator = s->DecimalSeparator;
    ThousandSeparator = s->ThousandSeparator;
    UseThousandSeparator = s->UseThousandSeparator;
  }
}

std::string CNumberFormatInfo::GetFormatMask() const {
  std::string mask;
  // The thousands part is added only when a separator exists and its use is switched on.
  if (ThousandSeparator != '\0' && UseThousandSeparator) mask = FloatFormatMask(false, Decimals, ",");
  return mask + FloatFormatMask(true, Decimals, ".");
}

void CNumberFormatInfo::Activate() {
  // Each Activate must be followed by Deactivate before the next Activate on the same object,
  // because a second call overwrites the saved separators.
  savedDecimal_ = FormatSettings().DecimalSeparator;
  savedThousand_ = FormatSettings().ThousandSeparator;
  FormatSettings().DecimalSeparator = DecimalSeparator;
  FormatSettings().ThousandSeparator = ThousandSeparator;
}

void CNumberFormatInfo::Deactivate() {
  FormatSettings().DecimalSeparator = savedDecimal_;
  FormatSettings().ThousandSeparator = savedThousand_;
}

CNumberFormatInfo& CNumberFormatInfo::Default() {
  // Made without the memory guard: it lives to the process end.
  static CNumberFormatInfo* format = [] {
    auto* f = new CNumberFormatInfo;
    // Reads the global settings once, at the first call; later changes to them are not picked up.
    f->LoadSettings();
    return f;
  }();
  return *format;
}

std::string FormatNumber(double value, CNumberFormatInfo* format, std::uint32_t flags) {
  // With flag bit 1 set, a value that compares equal to zero formats as empty text.
  if ((flags & 1) && CDouble::Compare(value, 0) == 0) return {};
  CNumberFormatInfo& f = format ? *format : CNumberFormatInfo::Default();
  // The mask is built and applied while this format's separators are global, and Deactivate
  // restores them on both paths.
  f.Activate();
  try {
    std::string text = FormatFloat(f.GetFormatMask(), value);
    f.Deactivate();
    return text;
  } catch (...) {
    f.Deactivate();
    throw;
  }
}

}  // namespace fw7
