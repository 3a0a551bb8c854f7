// The variant values of data-set fields and parameters: unassigned, null,
// integer, floating point, text or bytes. Conversions follow the data-access
// layer's use: null and unassigned read as 0, 0.0, "" and false.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ado {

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
  bool IsNull() const { return VarType() == TVarType::Null; }
  // Unassigned or null: the value of a field that holds nothing.
  bool IsClear() const { return IsEmpty() || IsNull(); }

  // Text converts when it is a whole number; anything else raises EDatabaseError.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;
  bool AsBoolean() const;
  const std::vector<std::uint8_t>& AsBytes() const;

  // Same kind and value; an integer equals a float of the same value.
  bool operator==(const Variant& other) const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, std::int64_t, double, std::string, std::vector<std::uint8_t>> value_;
};

}  // namespace ado
