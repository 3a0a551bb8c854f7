// Locales (units KuLocales and KuWinSystem): the locale value, the locale
// database that answers questions about the system's locales, and the
// switch of the format settings to another locale.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework6/rtl/object.h"

namespace fw6 {

using LCID = std::uint32_t;

class ILocaleDatabase : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{A4341AAF-857E-4C59-9AD9-4DB6EAF72A8E}");
  // Appends the identifier of each installed locale, as decimal text.
  virtual bool GetLocales(TStrings& strings) = 0;
  virtual LCID DefaultLocale() = 0;
  virtual bool LanguageCode(LCID locale, std::string& code) = 0;
  virtual bool LanguageCode3(LCID locale, std::string& code) = 0;
  virtual bool CountryCode(LCID locale, std::string& code) = 0;
  virtual bool CountryCode3(LCID locale, std::string& code) = 0;
  virtual bool VariantCode(LCID locale, std::string& code) = 0;
  virtual bool FindLocale(const std::string& language, const std::string& country, LCID& locale) = 0;
  // Kind 100: the language's full name, 101: the country's, 102: nothing;
  // any other kind is a LOCALE_* item.
  virtual bool LocaleInfo(LCID locale, std::uint32_t kind, std::string& text) = 0;
  // 0 metric, 1 U.S.
  virtual bool MeasurementSystem(LCID locale, int& value) = 0;
  virtual void SelectFormatLocale(LCID locale) = 0;

 protected:
  ~ILocaleDatabase() = default;
};

class CAbstractLocaleDatabase : public CComponent, public virtual ILocaleDatabase {
  DELPHI_COMPONENT_CLASS(CAbstractLocaleDatabase, CComponent)

 public:
  using CComponent::CComponent;
  void* FindInterface(const TGUID& iid) override;
  bool GetLocales(TStrings&) override { return false; }
  LCID DefaultLocale() override { return 0; }
  bool LanguageCode(LCID, std::string&) override { return false; }
  bool LanguageCode3(LCID, std::string&) override { return false; }
  bool CountryCode(LCID, std::string&) override { return false; }
  bool CountryCode3(LCID, std::string&) override { return false; }
  bool VariantCode(LCID, std::string& code) override {
    code.clear();
    return false;
  }
  bool FindLocale(const std::string&, const std::string&, LCID&) override { return false; }
  bool LocaleInfo(LCID, std::uint32_t, std::string&) override { return false; }
  bool MeasurementSystem(LCID, int&) override { return false; }
  void SelectFormatLocale(LCID) override {}
};

class CWinLocaleDatabase : public CAbstractLocaleDatabase {
  DELPHI_COMPONENT_CLASS(CWinLocaleDatabase, CAbstractLocaleDatabase)

 public:
  using CAbstractLocaleDatabase::CAbstractLocaleDatabase;
  bool GetLocales(TStrings& strings) override;
  LCID DefaultLocale() override;
  bool LanguageCode(LCID locale, std::string& code) override;
  bool LanguageCode3(LCID locale, std::string& code) override;
  bool CountryCode(LCID locale, std::string& code) override;
  bool CountryCode3(LCID locale, std::string& code) override;
  bool FindLocale(const std::string& language, const std::string& country, LCID& locale) override;
  bool LocaleInfo(LCID locale, std::uint32_t kind, std::string& text) override;
  bool MeasurementSystem(LCID locale, int& value) override;
  void SelectFormatLocale(LCID locale) override;
};

// The locale from which the format settings were last loaded (0 at start).
LCID FormatLocale();

class CLocale : public CCloneablePersistent {
  FW6_CLONEABLE_CLASS(CLocale, CCloneablePersistent)

 public:
  // The locale database's default locale.
  CLocale();
  explicit CLocale(LCID locale);

  LCID LocaleId() const { return id_; }
  const std::string& Language() const { return language_; }
  const std::string& Country() const { return country_; }
  const std::string& Variant() const { return variant_; }

  void Assign(const TPersistent* source) override;
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override { return std::intptr_t(id_); }
  // "Locale ID: …", "Language: …", "Country: …" and, when set, "Variant: …", joined by CR LF.
  std::string ToString() override;

  // A new CLocale (owned by the caller) for every database entry that is a
  // whole number of at least 0.
  static void GetAvailableLocales(std::vector<CLocale*>& list);

 private:
  void SetLocale(LCID locale);
  LCID id_ = 0;
  std::string language_, country_, variant_;
};

}  // namespace fw6
