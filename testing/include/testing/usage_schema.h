// The usage-statistics schema as shipped, and as version 1.0 had it, made
// from the shipped one: UsageHistory without PrintTime and its index, and no
// UsageDetails. The includer defines SPARLO_SOURCE_DIR.
#pragma once
#include <string>

#include "testing/machine_root_fixture.h"

namespace testing_support {

inline std::string ShippedSchemaText() {
  return ReadFile(std::string(SPARLO_SOURCE_DIR) + "/dbsetup/schema/Sparlo.schema");
}

inline std::string Version10SchemaText() {
  std::string text = ShippedSchemaText();
  // Removes `from` up to `to` (or `from` alone).
  auto erase = [&text](const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    text.erase(start, to.empty() ? from.size() : text.find(to, start) - start);
  };
  text.replace(text.find("\nversion 1.1\n"), 13, "\nversion 1.0\n");
  erase("column PrintTime DateTime default=getdate()\n", "");
  erase("index UsageHistoryByTime PrintTime\n", "");
  erase("table UsageDetails", "table Properties");
  return text;
}

}  // namespace testing_support
