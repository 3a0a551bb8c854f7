/*
 * Splits an environment block into its entries, stopping at the empty entry that ends it.
 */
#include "environment_block.h"

namespace win {

std::vector<std::string> EnvironmentEntries(const char* block) {
  std::vector<std::string> entries;
  // Each step skips the entry just read plus its zero byte.
  for (const char* p = block; *p != '\0'; p += entries.back().size() + 1) entries.emplace_back(p);
  return entries;
}

}  // namespace win
