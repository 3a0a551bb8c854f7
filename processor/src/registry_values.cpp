#include "registry_values.h"

#include "platform/types.h"

std::string QueryRegistryText(CRegistryKey& key, const char* name) {
  char buffer[win::MAX_PATH] = "";
  key.QueryString(name, buffer, sizeof buffer);
  return buffer;
}

int32_t QueryRegistryNumber(CRegistryKey& key, const char* name, int32_t defaultValue) {
  return static_cast<int32_t>(key.QueryDWORD(name, static_cast<win::DWORD>(defaultValue)));
}
