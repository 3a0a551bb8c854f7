/*
 * Bridges the delphi runtime type information to fw6's own property model. TPropInfo records are
 * classified into TPropertyDataType values and wrapped as CPropertyInfo objects. CPropertyInfoList
 * collects and owns those wrappers, keyed by property name. Free functions find a property by
 * name, read and write its value as text, and call its typed getters and setters, each with a
 * fallback when an accessor is missing.
 */
#include "framework6/rtl/type_info.h"

#include <cstdio>

#include "delphi/colors.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"

namespace fw6 {

using delphi::TTypeKind;

const char* PropertyDataTypeName(TPropertyDataType type) {
  // The order must follow the TPropertyDataType enumeration, because the value indexes the table
  // directly. Values beyond pdtVariant fall back to "pdtUnknown".
  static const char* const names[] = {"pdtUnknown", "pdtString", "pdtInteger", "pdtEnumeration", "pdtSet",
                                      "pdtFloat",   "pdtChar",   "pdtInt64",   "pdtObject",      "pdtVariant"};
  return type <= pdtVariant ? names[type] : names[0];
}

TPropertyDataType PropertyDataTypeOf(const TPropInfo* info) {
  // A null record or a missing type gives pdtUnknown, as does any type kind not listed below.
  if (!info || !info->type) return pdtUnknown;
  switch (info->type->kind) {
    case TTypeKind::tkInteger: return pdtInteger;
    case TTypeKind::tkChar: return pdtChar;
    case TTypeKind::tkEnumeration: return pdtEnumeration;
    case TTypeKind::tkFloat: return pdtFloat;
    case TTypeKind::tkString: return pdtString;
    case TTypeKind::tkSet: return pdtSet;
    case TTypeKind::tkClass: return pdtObject;
    case TTypeKind::tkVariant: return pdtVariant;
    case TTypeKind::tkInt64: return pdtInt64;
    default: return pdtUnknown;
  }
}

std::string CPropertyInfo::ToString() {
  char ref[32];
  // The record's address is printed in hexadecimal with at least four digits.
  std::snprintf(ref, sizeof ref, "%.4llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(info_)));
  return CObject::ToString() + "\rDataType: " + PropertyDataTypeName(dataType_) + "\rName: " + Name() + "\rRefPtr: @" +
         ref;
}

CPropertyInfoList::~CPropertyInfoList() { Clear(); }

void CPropertyInfoList::Add(CPropertyInfo* item) { names_.AddObject(item->Name(), item); }

// The list owns its items: each entry is removed from the list before its object is freed, working
// from the end.
void CPropertyInfoList::Clear() {
  for (int i = names_.Count() - 1; i >= 0; --i) {
    TObject* item = names_.GetObject(i);
    names_.Delete(i);
    FreeDeleter{}(item);
  }
}

CPropertyInfo* CPropertyInfoList::Items(int index) const { return static_cast<CPropertyInfo*>(names_.GetObject(index)); }

void CPropertyInfoList::Sort() { names_.Sort(); }

// Case-insensitive linear scan, so it works whether or not Sort has been called.
int CPropertyInfoList::IndexOf(const std::string& name) const {
  for (int i = 0; i < names_.Count(); ++i)
    if (delphi::SameText(names_.Get(i), name)) return i;
  return -1;
}

// Appends to the list without clearing it. The result is that of delphi::GetPropInfoList.
bool GetPropertyList(const TClass* cls, CPropertyInfoList& list) {
  std::vector<const TPropInfo*> infos;
  const bool any = delphi::GetPropInfoList(cls, infos);
  for (const TPropInfo* info : infos) list.Add(New<CPropertyInfo>(info));
  return any;
}

// A null record counts as not stored. With no stored predicate, the property is always stored.
bool IsStoredProperty(const TObject& obj, const TPropInfo* info) { return info && (!info->stored || info->stored(obj)); }

std::string GetPropertyText(const TObject& obj, const TPropInfo* info) { return delphi::GetPropValueText(obj, info); }

void SetPropertyText(TObject& obj, const TPropInfo* info, const std::string& text) {
  // For writable integer properties of type TColor, the text is checked as a colour first, so bad
  // text throws EConvertError before anything is written.
  if (info && info->type && info->IsWritable() && info->type->kind == TTypeKind::tkInteger &&
      delphi::SameText(info->type->name, "TColor")) {
    std::int32_t color = 0;
    if (!delphi::TryStringToColor(text, color))
      throw delphi::EConvertError(delphi::Format("'%s' is not a valid integer value", text));
  }
  delphi::SetPropValueText(obj, info, text);
}

// Returns the first case-insensitive match among the class's property items, or null when there is
// none.
const TPropInfo* FindProperty(const TClass& cls, const std::string& name) {
  for (const TPropInfo& p : cls.Properties().items)
    if (delphi::SameText(p.name, name)) return &p;
  return nullptr;
}

std::string GetPropertyTextByName(const TObject& obj, const std::string& name) {
  const TPropInfo* info = FindProperty(obj.GetClass(), name);
  if (!info) throw CRuntimeException(delphi::Format(res::SPropertyNotFound, name));
  return GetPropertyText(obj, info);
}

// These accessors require a non-null info. A missing getter yields the type's empty value, and a
// missing setter ignores the write.
std::string GetStrProp(const TObject& obj, const TPropInfo* info) { return info->getStr ? info->getStr(obj) : std::string(); }
void SetStrProp(TObject& obj, const TPropInfo* info, const std::string& value) {
  if (info->setStr) info->setStr(obj, value);
}
std::int64_t GetOrdProp(const TObject& obj, const TPropInfo* info) { return info->getOrd ? info->getOrd(obj) : 0; }
void SetOrdProp(TObject& obj, const TPropInfo* info, std::int64_t value) {
  if (info->setOrd) info->setOrd(obj, value);
}
double GetFloatProp(const TObject& obj, const TPropInfo* info) { return info->getFloat ? info->getFloat(obj) : 0.0; }
void SetFloatProp(TObject& obj, const TPropInfo* info, double value) {
  if (info->setFloat) info->setFloat(obj, value);
}
// Char and Int64 values go through the ordinal accessors. GetCharProp narrows the 64-bit value to
// int.
int GetCharProp(const TObject& obj, const TPropInfo* info) { return int(GetOrdProp(obj, info)); }
void SetCharProp(TObject& obj, const TPropInfo* info, int code) { SetOrdProp(obj, info, code); }
std::int64_t GetInt64Prop(const TObject& obj, const TPropInfo* info) { return GetOrdProp(obj, info); }
void SetInt64Prop(TObject& obj, const TPropInfo* info, std::int64_t value) { SetOrdProp(obj, info, value); }
TObject* GetObjectProp(const TObject& obj, const TPropInfo* info) { return info->getObj ? info->getObj(obj) : nullptr; }

}  // namespace fw6
