// Named parameters of a statement: ":Name" in the text, bound by value when
// the statement runs, never pasted into it.
#pragma once
#include <string>
#include <vector>

#include "platform/database/field_types.h"
#include "platform/database/variant.h"

namespace ado {

struct TParameter {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  Variant Value;
};

class TParameters {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParameter& operator[](int index) { return items_.at(index); }
  const TParameter& operator[](int index) const { return items_.at(index); }
  // Names compare without regard to case.
  TParameter* FindParam(const std::string& name);
  // Raises EDatabaseError "Parameter 'X' not found" when missing.
  TParameter& ParamByName(const std::string& name);
  void Clear() { items_.clear(); }
  TParameter& Add(const std::string& name);

 private:
  std::vector<TParameter> items_;
};

// The statement with each ":Name" outside quotes, brackets and comments turned
// into SQLite's "?N" (N the parameter's position among the distinct names);
// "::" stands for one ":". The names found go into `names` in order.
std::string ParseParameters(const std::string& sql, std::vector<std::string>& names);

}  // namespace ado
