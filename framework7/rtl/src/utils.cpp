/*
 * CDouble boxes a double, compares it with an absolute tolerance through IComparable and formats
 * it with FormatNumber. CReproducibleRandom forwards to its generator after checking the range.
 */
#include "framework7/rtl/utils.h"

#include <cmath>
#include <cstdint>

#include "delphi/conversions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/globalization.h"

namespace fw7 {

void* CDouble::FindInterface(const TGUID& iid) {
  if (iid == IComparable::IID) return static_cast<IComparable*>(this);
  return CInterfacedObject::FindInterface(iid);
}

int CDouble::Compare(double x, double y) {
  const double d = x - y;
  // Differences within 1e-12 count as equal: Compare(1.0, 1.0 + 1e-13) is 0, and Compare(1.0, 1.1)
  // is -1. The tolerance is absolute, so it does not scale with large values.
  if (d >= -1e-12 && d <= 1e-12) return 0;
  return d < -1e-12 ? -1 : 1;
}

bool CDouble::IsNumber(const std::string& text) {
  double v;
  return TryStrToFloat(text, v);
}

int CDouble::CompareTo(IObject* other) {
  TObject* obj = other ? other->GetObject() : nullptr;
  // other must be a CDouble; the assertion runs before the unchecked cast.
  CTrace::AssertInherits(CDouble::ClassType(), obj);
  return Compare(Value, static_cast<CDouble*>(obj)->Value);
}

bool CDouble::Equals(IObject* other) {
  if (!other) return false;
  // The same object is equal without comparing; objects of other types never are.
  if (other->GetObject() == this) return true;
  const auto* d = dynamic_cast<const CDouble*>(other->GetObject());
  return d && Compare(Value, d->Value) == 0;
}

// Values beyond the 64-bit range hash to its ends, NaN to 0: converting them
// would be undefined.
std::int64_t CDouble::HashCode() const {
  if (std::isnan(Value)) return 0;
  // nearbyint rounds in the current rounding mode, which by default is to nearest even: 2.5 hashes
  // to 2.
  const double rounded = std::nearbyint(Value);
  if (rounded >= 0x1p63) return INT64_MAX;
  if (rounded < -0x1p63) return INT64_MIN;
  return std::int64_t(rounded);
}

std::string CDouble::ToString() { return FormatNumber(Value); }

std::int32_t CReproducibleRandom::Next(std::int32_t range) {
  CTrace::Assert(range != 0, "Range must not be 0");
  return generator_.Next(range);
}

}  // namespace fw7
