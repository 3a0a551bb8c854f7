// A persistent with a published property of every data type and a
// persistent sub-object, shared by the stream tests and the fuzz target.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/type_info.h"
#include "framework6/rtl/persistence.h"

namespace fw6_testing {

// Enumeration type info for Colour with three names; the function-local static is built once, so
// the returned reference stays valid.
inline const delphi::TTypeInfo& TypeInfoColour() {
  static const delphi::TTypeInfo info{delphi::TTypeKind::tkEnumeration, "TColour", {"Red", "Green", "Blue"}};
  return info;
}
// Set type info over the same three names, used for the Colours property.
inline const delphi::TTypeInfo& TypeInfoColours() {
  static const delphi::TTypeInfo info{delphi::TTypeKind::tkSet, "TColours", {"Red", "Green", "Blue"}};
  return info;
}

class CInner : public fw6::CPersistent {
  FW6_CLONEABLE_CLASS(CInner, fw6::CPersistent)

 public:
  // Label is the only property CInner adds to the base table.
  static const delphi::TPropertyList& PublishedProperties() {
    static const delphi::TPropertyList list =
        delphi::TPropertyTable<CInner>(fw6::CPersistent::PublishedProperties()).StringField("Label", &CInner::Label);
    return list;
  }
  std::string Label;
  std::string Custom;  // travels as custom data after the properties

 protected:
  // ReadData must read back exactly what WriteData wrote, in the same order.
  void WriteData(fw6::CAbstractObjectOutput& output) override { output.WriteString(Custom); }
  void ReadData(fw6::CAbstractObjectInput& input) override { Custom = input.ReadString(); }
};

class CEveryKind : public fw6::CPersistent {
  FW6_CLONEABLE_CLASS(CEveryKind, fw6::CPersistent)

 public:
  // CEveryKind creates inner_ here and frees it in its destructor.
  CEveryKind() : inner_(delphi::New<CInner>()) {}
  ~CEveryKind() override { delphi::Free(inner_); }

  // Publishes one property per kind the stream code handles. These are a string field, an integer,
  // an enumeration, a set, a boolean, a float, char and 64-bit ordinals, a sub-object, and a
  // string with a stored-when test.
  static const delphi::TPropertyList& PublishedProperties() {
    static const delphi::TPropertyList list =
        delphi::TPropertyTable<CEveryKind>(fw6::CPersistent::PublishedProperties())
            .StringField("Name", &CEveryKind::Name)
            .Integer("Count", &CEveryKind::GetCount, &CEveryKind::SetCount)
            .Ordinal("Colour", TypeInfoColour(), &CEveryKind::GetColour, &CEveryKind::SetColour)
            .Ordinal("Colours", TypeInfoColours(), &CEveryKind::GetColours, &CEveryKind::SetColours)
            .Boolean("Enabled", &CEveryKind::GetEnabled, &CEveryKind::SetEnabled)
            .Float("Ratio", &CEveryKind::GetRatio, &CEveryKind::SetRatio)
            .Ordinal("Letter", delphi::TypeInfoChar(), &CEveryKind::GetLetter, &CEveryKind::SetLetter)
            .Ordinal("Big", delphi::TypeInfoInt64(), &CEveryKind::GetBig, &CEveryKind::SetBig)
            .Object("Inner", &CEveryKind::GetInner)
            .String("Hidden", &CEveryKind::GetHidden, &CEveryKind::SetHidden)
            .StoredWhen(&CEveryKind::IsHiddenStored);
    return list;
  }

  std::string Name;
  // Count is fixed at 32 bits to match the Integer property's getter and setter.
  std::int32_t Count = 0;
  int Colour = 0;
  int Colours = 0;
  bool Enabled = false;
  double Ratio = 0;
  // Letter and Big are plain integers, published as ordinals through the char and 64-bit type
  // info.
  int Letter = 0;
  std::int64_t Big = 0;
  std::string Hidden;

  CInner* Inner() const { return inner_; }

 private:
  std::int32_t GetCount() const { return Count; }
  void SetCount(std::int32_t v) { Count = v; }
  int GetColour() const { return Colour; }
  void SetColour(int v) { Colour = v; }
  int GetColours() const { return Colours; }
  void SetColours(int v) { Colours = v; }
  bool GetEnabled() const { return Enabled; }
  void SetEnabled(bool v) { Enabled = v; }
  double GetRatio() const { return Ratio; }
  void SetRatio(double v) { Ratio = v; }
  int GetLetter() const { return Letter; }
  void SetLetter(int v) { Letter = v; }
  std::int64_t GetBig() const { return Big; }
  void SetBig(std::int64_t v) { Big = v; }
  // The Inner property is published with this getter alone, with no setter.
  CInner* GetInner() const { return inner_; }
  std::string GetHidden() const { return Hidden; }
  void SetHidden(const std::string& v) { Hidden = v; }
  // An empty Hidden counts as not stored.
  bool IsHiddenStored() const { return !Hidden.empty(); }

  CInner* inner_;
};

}  // namespace fw6_testing
