// The current culture and the number format the framework's number controls
// display with.
#pragma once
#include <string>

#include "framework7/rtl/locale.h"
#include "framework7/rtl/system.h"

namespace fw7 {

class CCultureInfo : public CObject {
  FW7_CLASS(CCultureInfo, CObject)

 public:
  explicit CCultureInfo(LCID lcid);
  LCID Lcid() const { return lcid_; }
  // "en-US".
  const std::string& Name() const { return name_; }
  const std::string& DisplayName() const { return displayName_; }
  // 0 metric, 1 U.S. (1 when the locale does not say).
  int MeasurementSystem() const { return measurement_; }

  // The process-wide culture of the locale service's locale, rebuilt when it changed.
  static CCultureInfo& Current();

 private:
  LCID lcid_;
  std::string name_;
  std::string displayName_;
  int measurement_;
};

class CFormatInfo : public CObject {
  FW7_CLASS(CFormatInfo, CObject)

 public:
  virtual void LoadSettings() = 0;
  virtual void Assign(const CFormatInfo& source) = 0;
  virtual std::string GetFormatMask() const = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;

  void AfterConstruction() override;
};

class CNumberFormatInfo : public CFormatInfo {
  FW7_CLASS(CNumberFormatInfo, CFormatInfo)

 public:
  int Decimals = 2;
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  bool UseThousandSeparator = true;

  void LoadSettings() override;
  void Assign(const CFormatInfo& source) override;
  // "#,##0.00" for 2 decimals with thousands, "0.00" without.
  std::string GetFormatMask() const override;
  void Activate() override;
  void Deactivate() override;

  static CNumberFormatInfo& Default();

 private:
  char savedDecimal_ = '.';
  char savedThousand_ = ',';
};

// Empty for a value equal to 0 when flags has bit 1; else the value in the
// format's mask with the format's separators.
std::string FormatNumber(double value, CNumberFormatInfo* format = nullptr, std::uint32_t flags = 0);

}  // namespace fw7
