#include "delphi/variant.h"

#include "delphi/conversions.h"

namespace delphi {

std::string VarToStr(const Variant& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v.value_)) return IntToStr(*i);
  if (const auto* d = std::get_if<double>(&v.value_)) return FloatToStr(*d);
  if (const auto* s = std::get_if<std::string>(&v.value_)) return *s;
  return {};
}

}  // namespace delphi
