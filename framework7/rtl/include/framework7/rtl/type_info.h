// The framework's view of published properties: property kinds, a property
// wrapped (CPropertyInfo), a class's properties listed (CObjectType) and an
// object tree dumped. The tables themselves are the platform's (delphi/type_info.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/platform_strings.h"
#include "delphi/type_info.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/system.h"

namespace fw7 {

// The framework's property kinds.
enum class TPropertyKind { Unknown = 0, String, Integer, Enumeration, Set, Float, Char, Int64, Object, Variant };
const char* PropertyKindName(TPropertyKind kind);
TPropertyKind PropertyKindOf(TTypeKind kind);

class CPropertyInfo : public CObject {
  FW7_CLASS(CPropertyInfo, CObject)

 public:
  explicit CPropertyInfo(const TPropInfo* info) : info_(info) {}
  TPropertyKind Kind() const { return PropertyKindOf(info_->type->kind); }
  const std::string& Name() const { return info_->name; }
  const TPropInfo* Info() const { return info_; }

  std::string GetValueText(const TObject& instance) const { return GetPropValueText(instance, info_); }
  void SetValueText(TObject& instance, const std::string& text) const { SetPropValueText(instance, info_, text); }
  // The ordinal value (0 for the other kinds).
  std::int64_t GetOrdValue(const TObject& instance) const;
  TObject* GetObjectValue(const TObject& instance) const;
  bool IsStored(const TObject& instance) const;

 private:
  const TPropInfo* info_;
};

class CObjectType : public CObject {
  FW7_CLASS(CObjectType, CObject)

 public:
  explicit CObjectType(const TClass* cls) { SetTypeInfo(cls); }
  ~CObjectType() override;
  // Rebuilds the list when the class differs from the current one.
  void SetTypeInfo(const TClass* cls);
  const TClass* TypeInfo() const { return cls_; }
  int Count() const { return int(items_.size()); }
  CPropertyInfo* Items(int index) const { return items_.at(std::size_t(index)); }

 private:
  void ClearItems();
  const TClass* cls_ = nullptr;
  std::vector<CPropertyInfo*> items_;
};

// Writes a readable dump of obj and the objects its properties hold into
// lines, between the list's begin-update and end-update.
void DumpProperties(const TObject* obj, TStrings& lines, int indentStep);
// The dump as one text (each line ended by CR LF).
std::string DumpPropertiesText(const TObject* obj, int indentStep);

}  // namespace fw7
