// Published properties: an explicit table per class of named, typed
// properties with getter, optional setter and stored test, and the routines
// that turn a property's value into text and back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "delphi/object.h"

namespace delphi {

// The platform's type kinds.
enum class TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkVariant, tkInt64 };


// A property's type: its kind, its name ("Integer", "TColor", "Boolean", ...)
// and, for enumerations and sets, the names of the values or members.
struct TTypeInfo {
  TTypeKind kind = TTypeKind::tkUnknown;
  std::string name;
  std::vector<std::string> names;
};

// The common types.
const TTypeInfo& TypeInfoString();
const TTypeInfo& TypeInfoInteger();
const TTypeInfo& TypeInfoColor();  // an Integer named "TColor"
const TTypeInfo& TypeInfoBoolean();
const TTypeInfo& TypeInfoChar();
const TTypeInfo& TypeInfoFloat();
const TTypeInfo& TypeInfoInt64();
const TTypeInfo& TypeInfoVariant();
const TTypeInfo& TypeInfoClass();

// One published property. Ordinal kinds (integer, character, enumeration,
// set, 64-bit integer) use the ordinal accessors; floats, texts (and
// variants, held as their text) and objects their own.
struct TPropInfo {
  std::string name;
  const TTypeInfo* type = nullptr;
  std::function<std::int64_t(const TObject&)> getOrd;
  std::function<void(TObject&, std::int64_t)> setOrd;
  std::function<double(const TObject&)> getFloat;
  std::function<void(TObject&, double)> setFloat;
  std::function<std::string(const TObject&)> getStr;
  std::function<void(TObject&, const std::string&)> setStr;
  std::function<TObject*(const TObject&)> getObj;
  std::function<void(TObject&, TObject*)> setObj;
  std::function<bool(const TObject&)> stored;  // empty: always stored

  bool IsWritable() const { return setOrd || setFloat || setStr || setObj; }
};

struct TPropertyList {
  std::vector<TPropInfo> items;
};

// Builds a class's table: the parent's properties first, then its own, in
// declaration order.
template <class C>
class TPropertyTable {
 public:
  explicit TPropertyTable(const TPropertyList& inherited) : list_(inherited) {}

  template <class G, class S = std::nullptr_t>
  TPropertyTable& Ordinal(const std::string& name, const TTypeInfo& type, G get, S set = nullptr) {
    TPropInfo p = Named(name, type);
    p.getOrd = [get](const TObject& o) { return static_cast<std::int64_t>((Self(o).*get)()); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.setOrd = [set](TObject& o, std::int64_t v) {
        using Arg = std::decay_t<decltype(ArgOf(set))>;
        (Self(o).*set)(static_cast<Arg>(v));
      };
    return Push(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPropertyTable& Integer(const std::string& name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoInteger(), get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropertyTable& Color(const std::string& name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoColor(), get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropertyTable& Boolean(const std::string& name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoBoolean(), get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropertyTable& Float(const std::string& name, G get, S set = nullptr) {
    TPropInfo p = Named(name, TypeInfoFloat());
    p.getFloat = [get](const TObject& o) { return static_cast<double>((Self(o).*get)()); };
    if constexpr (!std::is_null_pointer_v<S>) p.setFloat = [set](TObject& o, double v) { (Self(o).*set)(v); };
    return Push(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPropertyTable& String(const std::string& name, G get, S set = nullptr, const TTypeInfo& type = TypeInfoString()) {
    TPropInfo p = Named(name, type);
    p.getStr = [get](const TObject& o) { return std::string((Self(o).*get)()); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.setStr = [set](TObject& o, const std::string& v) { (Self(o).*set)(v); };
    return Push(std::move(p));
  }
  // A text property over a public field.
  TPropertyTable& StringField(const std::string& name, std::string C::*field) {
    TPropInfo p = Named(name, TypeInfoString());
    p.getStr = [field](const TObject& o) { return Self(o).*field; };
    p.setStr = [field](TObject& o, const std::string& v) { Self(o).*field = v; };
    return Push(std::move(p));
  }
  // An object-valued property (owned sub-objects such as a version or a list).
  template <class G, class S = std::nullptr_t>
  TPropertyTable& Object(const std::string& name, G get, S set = nullptr) {
    TPropInfo p = Named(name, TypeInfoClass());
    p.getObj = [get](const TObject& o) -> TObject* { return (Self(o).*get)(); };
    if constexpr (!std::is_null_pointer_v<S>) p.setObj = [set](TObject& o, TObject* v) { (Self(o).*set)(v); };
    return Push(std::move(p));
  }
  // Makes the last property's stored test a member predicate.
  TPropertyTable& StoredWhen(bool (C::*stored)() const) {
    list_.items.back().stored = [stored](const TObject& o) { return (Self(o).*stored)(); };
    return *this;
  }

  const TPropertyList& List() const { return list_; }
  operator TPropertyList() const { return list_; }

 private:
  static const C& Self(const TObject& o) { return static_cast<const C&>(o); }
  static C& Self(TObject& o) { return static_cast<C&>(o); }
  template <class R, class K, class A>
  static A ArgOf(R (K::*)(A));
  static TPropInfo Named(const std::string& name, const TTypeInfo& type) {
    TPropInfo p;
    p.name = name;
    p.type = &type;
    return p;
  }
  TPropertyTable& Push(TPropInfo p) {
    list_.items.push_back(std::move(p));
    return *this;
  }

  TPropertyList list_;
};

// Adds every published property record of the class; false when the class
// is null or has none.
bool GetPropInfoList(const TClass* cls, std::vector<const TPropInfo*>& list);
// The value's text by kind ("" for a null property or an unknown kind).
std::string GetPropValueText(const TObject& instance, const TPropInfo* prop);
// Sets a writable property from text (nothing for a read-only one).
void SetPropValueText(TObject& instance, const TPropInfo* prop, const std::string& text);

}  // namespace delphi
