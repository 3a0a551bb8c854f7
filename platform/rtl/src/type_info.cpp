/*
 * Defines the built-in type descriptors and converts published property values to and from text.
 * Each descriptor is a function-local static, so every call returns the same object.
 * GetPropValueText and SetPropValueText switch on the property's type kind and go through its
 * getter and setter functions. They use the descriptor's names for enumerations and sets, so the
 * text one writes the other reads back.
 */
#include "delphi/type_info.h"

#include <algorithm>

#include "delphi/colors.h"
#include "delphi/conversions.h"
#include "delphi/text_utils.h"

namespace delphi {

#define DELPHI_TYPE(Fn, ...)             \
  const TTypeInfo& Fn() {             \
    static const TTypeInfo t{__VA_ARGS__}; \
    return t;                         \
  }
DELPHI_TYPE(TypeInfoString, TTypeKind::tkString, "string", {})
DELPHI_TYPE(TypeInfoInteger, TTypeKind::tkInteger, "Integer", {})
DELPHI_TYPE(TypeInfoColor, TTypeKind::tkInteger, "TColor", {})
DELPHI_TYPE(TypeInfoBoolean, TTypeKind::tkEnumeration, "Boolean", {"False", "True"})
DELPHI_TYPE(TypeInfoChar, TTypeKind::tkChar, "Char", {})
DELPHI_TYPE(TypeInfoFloat, TTypeKind::tkFloat, "Double", {})
DELPHI_TYPE(TypeInfoInt64, TTypeKind::tkInt64, "Int64", {})
DELPHI_TYPE(TypeInfoVariant, TTypeKind::tkVariant, "Variant", {})
DELPHI_TYPE(TypeInfoClass, TTypeKind::tkClass, "TObject", {})
#undef DELPHI_TYPE

bool GetPropInfoList(const TClass* cls, std::vector<const TPropInfo*>& list) {
  // Pointers are appended to list, which is never cleared first; the result says whether this
  // class listed any properties.
  if (!cls) return false;
  const auto& items = cls->Properties().items;
  for (const TPropInfo& p : items) list.push_back(&p);
  return !items.empty();
}

std::string GetPropValueText(const TObject& instance, const TPropInfo* prop) {
  if (!prop || !prop->type) return {};
  const TTypeInfo& type = *prop->type;
  switch (type.kind) {
    case TTypeKind::tkInteger: {
      const auto v = static_cast<std::int32_t>(prop->getOrd(instance));
      return SameText(type.name, "TColor") ? ColorToString(v) : IntToStr(v);
    }
    case TTypeKind::tkChar: return std::string(1, char(prop->getOrd(instance)));
    case TTypeKind::tkEnumeration: {
      const auto v = prop->getOrd(instance);
      // Ordinals outside the name list come out as numbers instead of failing.
      return (v >= 0 && std::size_t(v) < type.names.size()) ? type.names[std::size_t(v)] : IntToStr(v);
    }
    case TTypeKind::tkFloat: return FloatToStr(prop->getFloat(instance));
    case TTypeKind::tkString:
    case TTypeKind::tkVariant: return prop->getStr(instance);
    case TTypeKind::tkSet: {
      const auto bits = static_cast<std::uint32_t>(prop->getOrd(instance));
      std::string text;
      // Set bits map to names in ordinal order, joined by ", ": bits 5 with names A, B, C give "A,
      // C". Only the first 32 names can appear.
      for (std::size_t i = 0; i < 32 && i < type.names.size(); ++i)
        if (bits & (1u << i)) text += (text.empty() ? "" : ", ") + type.names[i];
      return text;
    }
    case TTypeKind::tkInt64: return IntToStr(prop->getOrd(instance));
    default: return {};
  }
}

void SetPropValueText(TObject& instance, const TPropInfo* prop, const std::string& text) {
  // A null property, a missing type or a read-only property makes the call do nothing.
  if (!prop || !prop->type || !prop->IsWritable()) return;
  const TTypeInfo& type = *prop->type;
  switch (type.kind) {
    case TTypeKind::tkInteger: {
      std::int32_t v = 0;
      if (SameText(type.name, "TColor")) {
        // Text that does not parse stores 0 instead of raising, here and in the integer,
        // enumeration, float and Int64 cases.
        if (!TryStringToColor(text, v)) v = 0;
      } else {
        v = StrToIntDef(text, 0);
      }
      prop->setOrd(instance, v);
      break;
    }
    case TTypeKind::tkChar: prop->setOrd(instance, text.empty() ? 0 : static_cast<unsigned char>(text[0])); break;
    case TTypeKind::tkEnumeration:
      if (SameText(type.name, "Boolean")) {
        // Only "true", in any case, makes a Boolean true; any other text stores false.
        prop->setOrd(instance, SameText(text, "true") ? 1 : 0);
      } else {
        auto it = std::find_if(type.names.begin(), type.names.end(),
                               [&](const std::string& n) { return SameText(n, text); });
        prop->setOrd(instance, it == type.names.end() ? 0 : it - type.names.begin());
      }
      break;
    case TTypeKind::tkFloat: {
      double v;
      prop->setFloat(instance, TryStrToFloat(text, v) ? v : 0);
      break;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkVariant: prop->setStr(instance, text); break;
    case TTypeKind::tkSet: {
      std::uint32_t bits = 0;
      std::size_t pos = 0;
      // Each comma-separated item is trimmed and matched without case, and unknown items are
      // ignored, so "a , C" sets bits 0 and 2 when the names are A, B, C.
      while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = Trim(text.substr(pos, comma - pos));
        for (std::size_t i = 0; i < 32 && i < type.names.size(); ++i)
          if (SameText(type.names[i], item)) bits |= 1u << i;
        pos = comma + 1;
      }
      prop->setOrd(instance, bits);
      break;
    }
    case TTypeKind::tkInt64: prop->setOrd(instance, StrToInt64Def(text, 0)); break;
    default: break;
  }
}

}  // namespace delphi
