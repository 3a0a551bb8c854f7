// Object identifiers of entity classes (unit KuEntities).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework6/rtl/persistence.h"

namespace fw6 {

class CObjectID : public CPersistent {
  FW6_CLONEABLE_CLASS(CObjectID, CPersistent)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE703-0E33-11D4-92BD-00105A1FF090}");

  std::int32_t ID = 0;
  std::function<void(CObjectID*)> OnChange;

  void* FindInterface(const TGUID& iid) override;
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override;

  // The decimal text.
  virtual std::string GetAsString() const;
  // Sixteen "A"s in any case mean none; anything else is a decimal integer.
  virtual void SetAsString(const std::string& text);
  // The sign of the difference, so far-apart identifiers keep their order.
  virtual int Compare(const CObjectID* other) const;
  virtual void Clear();
  virtual bool IsNull() const { return ID == 0; }

 protected:
  void AssignFrom(const CPersistent* source) override;
};

// The 32 single-bit masks (1 shl n).
std::uint32_t BitMask(int n);
// The one shared empty identifier.
const CObjectID* EmptyObjectID();

class CDateTime {
 public:
  // The relative date macros, in their fixed order.
  static void GetMacros(TStrings& list);
};

}  // namespace fw6
