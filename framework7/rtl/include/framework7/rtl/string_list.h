// The framework's string list: the platform list registered with the memory
// guard, with an optional replacement text for line breaks inside lines.
#pragma once
#include <string>

#include "framework7/rtl/memory_service.h"
#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CStringList : public TGuarded<TStringList> {
  FW7_CLASS(CStringList, TStringList)

 public:
  const std::string& LineBreakReplacement() const { return replacement_; }
  void SetLineBreakReplacement(const std::string& r) { replacement_ = r; }

  int Add(const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Put(int index, const std::string& s) override;
  std::string Get(int index) const override;
  // The stored lines joined unchanged.
  std::string GetTextStr() const override;
  void Assign(const TPersistent* source) override;

 private:
  bool Escaping() const { return !replacement_.empty() && !buildingText_; }

  std::string replacement_;
  mutable bool buildingText_ = false;
};

}  // namespace fw7
