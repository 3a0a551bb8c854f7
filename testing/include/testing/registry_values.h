// Writing registry values in a test's machine root; throws on failure.
#pragma once
#include <string>

#include "platform/registry.h"

namespace testing_support {

void SetRegistryString(win::HKEY root, const std::string& key, const char* name, const std::string& value,
                       win::DWORD type = win::REG_SZ);
void SetRegistryNumber(win::HKEY root, const std::string& key, const char* name, win::DWORD value);

}  // namespace testing_support
