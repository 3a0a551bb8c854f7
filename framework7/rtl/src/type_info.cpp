#include "framework7/rtl/type_info.h"

#include <algorithm>

#include "framework7/rtl/colors.h"
#include "framework7/rtl/conversions.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/text_utils.h"

namespace fw7 {

const char* PropertyKindName(TPropertyKind kind) {
  static const char* const names[] = {"Unknown", "String", "Integer", "Enumeration", "Set",
                                      "Float",   "Char",   "Int64",   "Object",      "Variant"};
  return names[int(kind)];
}

TPropertyKind PropertyKindOf(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger: return TPropertyKind::Integer;
    case TTypeKind::tkChar: return TPropertyKind::Char;
    case TTypeKind::tkEnumeration: return TPropertyKind::Enumeration;
    case TTypeKind::tkFloat: return TPropertyKind::Float;
    case TTypeKind::tkString: return TPropertyKind::String;
    case TTypeKind::tkSet: return TPropertyKind::Set;
    case TTypeKind::tkClass: return TPropertyKind::Object;
    case TTypeKind::tkVariant: return TPropertyKind::Variant;
    case TTypeKind::tkInt64: return TPropertyKind::Int64;
    default: return TPropertyKind::Unknown;
  }
}

#define FW7_TYPE(Fn, ...)             \
  const TTypeInfo& Fn() {             \
    static const TTypeInfo t{__VA_ARGS__}; \
    return t;                         \
  }
FW7_TYPE(TypeInfoString, TTypeKind::tkString, "string", {})
FW7_TYPE(TypeInfoInteger, TTypeKind::tkInteger, "Integer", {})
FW7_TYPE(TypeInfoColor, TTypeKind::tkInteger, "TColor", {})
FW7_TYPE(TypeInfoBoolean, TTypeKind::tkEnumeration, "Boolean", {"False", "True"})
FW7_TYPE(TypeInfoChar, TTypeKind::tkChar, "Char", {})
FW7_TYPE(TypeInfoFloat, TTypeKind::tkFloat, "Double", {})
FW7_TYPE(TypeInfoInt64, TTypeKind::tkInt64, "Int64", {})
FW7_TYPE(TypeInfoVariant, TTypeKind::tkVariant, "Variant", {})
FW7_TYPE(TypeInfoClass, TTypeKind::tkClass, "TObject", {})
#undef FW7_TYPE

bool GetPropInfoList(const TClass* cls, std::vector<const TPropInfo*>& list) {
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
      return (v >= 0 && std::size_t(v) < type.names.size()) ? type.names[std::size_t(v)] : IntToStr(v);
    }
    case TTypeKind::tkFloat: return FloatToStr(prop->getFloat(instance));
    case TTypeKind::tkString:
    case TTypeKind::tkVariant: return prop->getStr(instance);
    case TTypeKind::tkSet: {
      const auto bits = static_cast<std::uint32_t>(prop->getOrd(instance));
      std::string text;
      for (std::size_t i = 0; i < 32 && i < type.names.size(); ++i)
        if (bits & (1u << i)) text = JoinText(text, ", ", type.names[i]);
      return text;
    }
    case TTypeKind::tkInt64: return IntToStr(prop->getOrd(instance));
    default: return {};
  }
}

void SetPropValueText(TObject& instance, const TPropInfo* prop, const std::string& text) {
  if (!prop || !prop->type || !prop->IsWritable()) return;
  const TTypeInfo& type = *prop->type;
  switch (type.kind) {
    case TTypeKind::tkInteger: {
      std::int32_t v = 0;
      if (SameText(type.name, "TColor")) {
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
        prop->setOrd(instance, SameText(text, "true") ? 1 : 0);
      } else {
        auto it = std::find_if(type.names.begin(), type.names.end(),
                               [&](const std::string& n) { return SameText(n, text); });
        prop->setOrd(instance, it == type.names.end() ? 0 : it - type.names.begin());
      }
      break;
    case TTypeKind::tkFloat: prop->setFloat(instance, StrToFloatDef(text, 0)); break;
    case TTypeKind::tkString:
    case TTypeKind::tkVariant: prop->setStr(instance, text); break;
    case TTypeKind::tkSet: {
      std::uint32_t bits = 0;
      std::size_t pos = 0;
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
    case TTypeKind::tkInt64: prop->setOrd(instance, StrToIntDef(text, 0)); break;
    default: break;
  }
}

std::int64_t CPropertyInfo::GetOrdValue(const TObject& instance) const {
  return info_->getOrd ? info_->getOrd(instance) : 0;
}

TObject* CPropertyInfo::GetObjectValue(const TObject& instance) const {
  return info_->getObj ? info_->getObj(instance) : nullptr;
}

bool CPropertyInfo::IsStored(const TObject& instance) const { return !info_->stored || info_->stored(instance); }

CObjectType::~CObjectType() { ClearItems(); }

void CObjectType::ClearItems() {
  for (CPropertyInfo* p : items_) FreeDeleter{}(p);
  items_.clear();
}

void CObjectType::SetTypeInfo(const TClass* cls) {
  if (cls == cls_) return;
  ClearItems();
  cls_ = cls;
  std::vector<const TPropInfo*> list;
  GetPropInfoList(cls, list);
  for (const TPropInfo* p : list) items_.push_back(New<CPropertyInfo>(p));
}

namespace {

void Dump(const TObject* obj, const std::string& name, TStrings& lines, int indent, int step) {
  const std::string pad(std::size_t(indent), ' ');
  if (!obj) {
    lines.Add(pad + (name.empty() ? "nil" : name + ": nil"));
    return;
  }
  lines.Add(pad + (name.empty() ? "" : name + ": ") + obj->ClassName());
  const std::string inner(std::size_t(indent + step), ' ');
  for (const TPropInfo& p : obj->GetClass().Properties().items) {
    if (p.type->kind == TTypeKind::tkClass) {
      TObject* value = p.getObj(*obj);
      if (const auto* list = dynamic_cast<const TStrings*>(value))
        lines.Add(inner + p.name + " = " + list->Text());
      else
        Dump(value, p.name, lines, indent + step, step);
    } else {
      lines.Add(inner + p.name + " = " + GetPropValueText(*obj, &p));
    }
  }
  if (auto iterator = Supports<IIterator>(const_cast<TObject*>(obj))) {
    iterator->Reset();
    while (iterator->MoveNext()) Dump(iterator->Current(), {}, lines, indent + step, step);
  }
}

}  // namespace

void DumpProperties(const TObject* obj, TStrings& lines, int indentStep) {
  lines.BeginUpdate();
  try {
    Dump(obj, {}, lines, 0, indentStep);
  } catch (...) {
    lines.EndUpdate();
    throw;
  }
  lines.EndUpdate();
}

std::string DumpPropertiesText(const TObject* obj, int indentStep) {
  TStringList lines;
  DumpProperties(obj, lines, indentStep);
  return lines.Text();
}

}  // namespace fw7
