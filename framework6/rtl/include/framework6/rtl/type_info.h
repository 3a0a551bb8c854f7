// Published-property access (units KuTypeInfo and KuSystem): the property
// list of a class, and each property's value as text or as a typed value,
// on the platform's property tables.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/type_info.h"
#include "framework6/rtl/object.h"

namespace fw6 {

using delphi::TPropInfo;

enum TPropertyDataType : std::uint8_t {
  pdtUnknown = 0,
  pdtString,
  pdtInteger,
  pdtEnumeration,
  pdtSet,
  pdtFloat,
  pdtChar,
  pdtInt64,
  pdtObject,
  pdtVariant,
};
const char* PropertyDataTypeName(TPropertyDataType type);
TPropertyDataType PropertyDataTypeOf(const TPropInfo* info);

class CPropertyInfo : public CObject {
  DELPHI_CLASS(CPropertyInfo, CObject)

 public:
  explicit CPropertyInfo(const TPropInfo* info) : info_(info), dataType_(PropertyDataTypeOf(info)) {}
  TPropertyDataType DataType() const { return dataType_; }
  const std::string& Name() const { return info_->name; }
  const TPropInfo* Info() const { return info_; }
  // The object's display text, then CR "DataType: ", CR "Name: " and CR "RefPtr: @<hex>".
  std::string ToString() override;

 private:
  const TPropInfo* info_;
  TPropertyDataType dataType_;
};

// Owns its items; names compare without regard to case.
class CPropertyInfoList : public CObject {
  DELPHI_CLASS(CPropertyInfoList, CObject)

 public:
  ~CPropertyInfoList() override;
  void Add(CPropertyInfo* item);
  void Clear();
  int Count() const { return names_.Count(); }
  CPropertyInfo* Items(int index) const;
  void Sort();
  int IndexOf(const std::string& name) const;

 private:
  TStringList names_;
};

// Adds every published property of the class, inherited ones first; false
// when it has none.
bool GetPropertyList(const TClass* cls, CPropertyInfoList& list);
bool IsStoredProperty(const TObject& obj, const TPropInfo* info);
std::string GetPropertyText(const TObject& obj, const TPropInfo* info);
// Only writable properties change. A colour text that is neither a colour
// name nor a number raises EConvertError.
void SetPropertyText(TObject& obj, const TPropInfo* info, const std::string& text);
// Raises CRuntimeException "Property '%s'not found." for a name the class lacks.
std::string GetPropertyTextByName(const TObject& obj, const std::string& name);
const TPropInfo* FindProperty(const TClass& cls, const std::string& name);

std::string GetStrProp(const TObject& obj, const TPropInfo* info);
void SetStrProp(TObject& obj, const TPropInfo* info, const std::string& value);
std::int64_t GetOrdProp(const TObject& obj, const TPropInfo* info);
void SetOrdProp(TObject& obj, const TPropInfo* info, std::int64_t value);
double GetFloatProp(const TObject& obj, const TPropInfo* info);
void SetFloatProp(TObject& obj, const TPropInfo* info, double value);
int GetCharProp(const TObject& obj, const TPropInfo* info);
void SetCharProp(TObject& obj, const TPropInfo* info, int code);
std::int64_t GetInt64Prop(const TObject& obj, const TPropInfo* info);
void SetInt64Prop(TObject& obj, const TPropInfo* info, std::int64_t value);
TObject* GetObjectProp(const TObject& obj, const TPropInfo* info);

}  // namespace fw6
