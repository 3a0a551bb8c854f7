// The run time's variant value: unassigned, null, a whole number, a floating
// point number or a text; VarToStr gives its text ("" for unassigned and null).
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace delphi {

class Variant {
 public:
  Variant() = default;
  Variant(int value) : value_(std::int64_t{value}) {}
  Variant(std::int64_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  static Variant Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
  }

  bool IsUnassigned() const { return value_.index() == 0; }
  bool IsNull() const { return value_.index() == 1; }
  bool operator==(const Variant& other) const = default;

 private:
  friend std::string VarToStr(const Variant& v);
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, std::int64_t, double, std::string> value_;
};

std::string VarToStr(const Variant& v);

}  // namespace delphi
