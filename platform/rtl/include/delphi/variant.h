// The run time's variant value, shared by the run time and the data-access
// layer: unassigned, null, a whole number, a floating point number, a text
// or bytes. VarToStr gives the run time's text; the As... conversions follow
// the data-access layer: null and unassigned read as 0, 0.0, "" and false.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "delphi/platform_exceptions.h"

namespace delphi {

// The data-access layer's errors; a variant that does not convert raises it too.
DELPHI_EXCEPTION(EDatabaseError, Exception)

enum class TVarType { Empty, Null, Integer, Float, Text, Bytes };

class Variant {
 public:
  Variant() = default;
  Variant(int value) : value_(std::int64_t{value}) {}
  Variant(std::int64_t value) : value_(value) {}
  Variant(bool value) : value_(std::int64_t{value ? 1 : 0}) {}
  Variant(double value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::vector<std::uint8_t> bytes) : value_(std::move(bytes)) {}
  static Variant Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
  }

  TVarType VarType() const { return static_cast<TVarType>(value_.index()); }
  bool IsEmpty() const { return VarType() == TVarType::Empty; }
  bool IsUnassigned() const { return IsEmpty(); }
  bool IsNull() const { return VarType() == TVarType::Null; }
  // Unassigned or null: the value of a field that holds nothing.
  bool IsClear() const { return IsEmpty() || IsNull(); }

  // Text converts when it is a whole number; anything else raises
  // EDatabaseError "Could not convert variant into type (...)", as the
  // data-access layer, the first user of these conversions, reports it.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  // Floating point as "%.15g" (VarToStr writes the run time's FloatToStr).
  std::string AsString() const;
  bool AsBoolean() const;
  const std::vector<std::uint8_t>& AsBytes() const;

  // Same kind and value; an integer equals a float of the same value.
  bool operator==(const Variant& other) const;

 private:
  friend std::string VarToStr(const Variant& v);
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, std::int64_t, double, std::string, std::vector<std::uint8_t>> value_;
};

// "" for unassigned and null.
std::string VarToStr(const Variant& v);

}  // namespace delphi
