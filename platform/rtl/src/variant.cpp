/*
 * Implements the conversions of a tagged Variant holding nothing, null, a 64-bit integer, a
 * double, text or bytes. Empty and null read as zero or empty text. A kind that cannot convert
 * throws EDatabaseError naming the target type.
 */
#include "delphi/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "delphi/conversions.h"

namespace delphi {
namespace {

[[noreturn]] void CannotConvert(const char* to) {
  throw EDatabaseError(std::string("Could not convert variant into type (") + to + ")");
}

std::string FloatText(double value) {
  char text[64];
  // %.15g keeps up to 15 significant digits and drops trailing zeros, so 0.5 prints as "0.5".
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

std::int64_t Variant::AsInteger() const {
  switch (VarType()) {
    case TVarType::Empty:
    case TVarType::Null: return 0;
    case TVarType::Integer: return std::get<std::int64_t>(value_);
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case TVarType::Float: return static_cast<std::int64_t>(std::llround(std::get<double>(value_)));
    case TVarType::Text: {
      const std::string& text = std::get<std::string>(value_);
      char* end = nullptr;
      errno = 0;
      long long value = std::strtoll(text.c_str(), &end, 10);
      // The whole text must be a base-10 number: "" and "12abc" throw, as does a value outside
      // long long, which strtoll reports through errno.
      if (text.empty() || *end != '\0' || errno != 0) CannotConvert("Integer");
      return value;
    }
    case TVarType::Bytes: break;
  }
  CannotConvert("Integer");
}

double Variant::AsFloat() const {
  switch (VarType()) {
    case TVarType::Empty:
    case TVarType::Null: return 0;
    case TVarType::Integer: return static_cast<double>(std::get<std::int64_t>(value_));
    case TVarType::Float: return std::get<double>(value_);
    case TVarType::Text: {
      const std::string& text = std::get<std::string>(value_);
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0') CannotConvert("Double");
      return value;
    }
    case TVarType::Bytes: break;
  }
  CannotConvert("Double");
}

std::string Variant::AsString() const {
  switch (VarType()) {
    case TVarType::Empty:
    case TVarType::Null: return "";
    case TVarType::Integer: return std::to_string(std::get<std::int64_t>(value_));
    case TVarType::Float: return FloatText(std::get<double>(value_));
    case TVarType::Text: return std::get<std::string>(value_);
    case TVarType::Bytes: {
      const auto& bytes = std::get<std::vector<std::uint8_t>>(value_);
      return std::string(bytes.begin(), bytes.end());
    }
  }
  return "";
}

bool Variant::AsBoolean() const {
  if (VarType() == TVarType::Text) {
    const std::string& text = std::get<std::string>(value_);
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
  }
  // Any other text must parse as a number: "1" is true, "0" is false and "yes" throws; bytes throw
  // as well.
  return AsFloat() != 0;
}

const std::vector<std::uint8_t>& Variant::AsBytes() const {
  if (VarType() != TVarType::Bytes) CannotConvert("Bytes");
  return std::get<std::vector<std::uint8_t>>(value_);
}

bool Variant::operator==(const Variant& other) const {
  bool numeric = (VarType() == TVarType::Integer || VarType() == TVarType::Float) &&
                 (other.VarType() == TVarType::Integer || other.VarType() == TVarType::Float);
  // Integer and float compare by value, so 2 equals 2.0; any other pair must hold the same kind
  // and value, so the text "2" differs from 2.
  if (numeric && VarType() != other.VarType()) return AsFloat() == other.AsFloat();
  return value_ == other.value_;
}

std::string VarToStr(const Variant& v) {
  // Formats through IntToStr and FloatToStr rather than the routines AsString uses; empty, null
  // and bytes all give empty text.
  if (const auto* i = std::get_if<std::int64_t>(&v.value_)) return IntToStr(*i);
  if (const auto* d = std::get_if<double>(&v.value_)) return FloatToStr(*d);
  if (const auto* s = std::get_if<std::string>(&v.value_)) return *s;
  return {};
}

}  // namespace delphi
