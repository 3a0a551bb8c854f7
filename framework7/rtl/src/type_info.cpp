/*
 * Maps type kinds to property kinds and their names, and wraps a class's published property
 * records in CPropertyInfo objects owned by CObjectType. It also writes an indented text dump of
 * an object tree. The dump walks each object's property table: object-valued properties recurse
 * one indent step deeper, string lists print their text inline, and other values print as name =
 * text. Objects that expose IIterator have their items dumped after their properties, without a
 * name.
 */
#include "framework7/rtl/type_info.h"

#include "framework7/rtl/strings.h"

namespace fw7 {

const char* PropertyKindName(TPropertyKind kind) {
  static const char* const names[] = {"Unknown", "String", "Integer", "Enumeration", "Set",
                                      "Float",   "Char",   "Int64",   "Object",      "Variant"};
  // The enum's value indexes the table, so the names must stay in TPropertyKind's order.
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
    // Every type kind not listed above maps to Unknown.
    default: return TPropertyKind::Unknown;
  }
}

std::int64_t CPropertyInfo::GetOrdValue(const TObject& instance) const {
  // A property without an ordinal getter reads as 0 instead of failing; GetObjectValue likewise
  // gives nullptr.
  return info_->getOrd ? info_->getOrd(instance) : 0;
}

TObject* CPropertyInfo::GetObjectValue(const TObject& instance) const {
  return info_->getObj ? info_->getObj(instance) : nullptr;
}

// No stored predicate means the property counts as stored.
bool CPropertyInfo::IsStored(const TObject& instance) const { return !info_->stored || info_->stored(instance); }

CObjectType::~CObjectType() { ClearItems(); }

void CObjectType::ClearItems() {
  for (CPropertyInfo* p : items_) FreeDeleter{}(p);
  items_.clear();
}

void CObjectType::SetTypeInfo(const TClass* cls) {
  // For the same class the existing wrappers stay. Otherwise the old ones are freed before the new
  // list is built, with one CPropertyInfo per TPropInfo.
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
    // With indent 2 and name "Font", a null object prints "  Font: nil"; an unnamed one prints
    // just "nil".
    lines.Add(pad + (name.empty() ? "nil" : name + ": nil"));
    return;
  }
  lines.Add(pad + (name.empty() ? "" : name + ": ") + obj->ClassName());
  const std::string inner(std::size_t(indent + step), ' ');
  for (const TPropInfo& p : obj->GetClass().Properties().items) {
    if (p.type->kind == TTypeKind::tkClass) {
      TObject* value = p.getObj(*obj);
      // String lists print their Text on the property's own line instead of being dumped as
      // objects.
      if (const auto* list = dynamic_cast<const TStrings*>(value))
        lines.Add(inner + p.name + " = " + list->Text());
      else
        Dump(value, p.name, lines, indent + step, step);
    } else {
      lines.Add(inner + p.name + " = " + GetPropValueText(*obj, &p));
    }
  }
  if (auto iterator = Supports<IIterator>(const_cast<TObject*>(obj))) {
    // Reset comes first so that an iterator already partway through still yields every item.
    iterator->Reset();
    while (iterator->MoveNext()) Dump(iterator->Current(), {}, lines, indent + step, step);
  }
}

}  // namespace

void DumpProperties(const TObject* obj, TStrings& lines, int indentStep) {
  // EndUpdate runs on both the normal and the exception path, so the list is never left inside an
  // update.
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
