// The tolerant floating-point value and the reproducible random generator.
#pragma once
#include <cstdint>
#include <string>

#include "fwformats/reproducible_random.h"
#include "framework7/rtl/strings.h"

namespace fw7 {

// Compare's 1e-12 window is absolute and does not chain: 0 and 0.9e-12 compare equal, as do
// 0.9e-12 and 1.8e-12, yet 0 and 1.8e-12 do not.
class CDouble : public CInterfacedObject, public virtual IComparable {
  FW7_CLASS(CDouble, CInterfacedObject)

 public:
  explicit CDouble(double value = 0) : Value(value) {}
  double Value;

  void* FindInterface(const TGUID& iid) override;
  // 0 within 1e-12, else -1 or 1.
  static int Compare(double x, double y);
  static bool IsNumber(const std::string& text);
  int CompareTo(IObject* other) override;
  bool Equals(IObject* other) override;
  std::int64_t HashCode() const;
  std::string ToString() override;
};

// All sequence state lives in generator_. The three constructors only pass their arguments on to
// it, and the default constructor default-constructs it.
class CReproducibleRandom : public CObject {
  FW7_CLASS(CReproducibleRandom, CObject)

 public:
  CReproducibleRandom() = default;
  explicit CReproducibleRandom(std::int32_t seed) : generator_(seed) {}
  CReproducibleRandom(std::int32_t multiplier, std::int32_t increment, std::int32_t seed)
      : generator_(multiplier, increment, seed) {}
  // Range 0 fails an assertion.
  std::int32_t Next(std::int32_t range);

 private:
  fwformats::ReproducibleRandom generator_;
};

}  // namespace fw7
