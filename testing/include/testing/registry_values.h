// Writing registry values in a test's machine root (throws on failure), and
// reading a text back.
#pragma once
#include <optional>
#include <string>

#include "platform/registry.h"

namespace testing_support {

void SetRegistryString(win::HKEY root, const std::string& key, const char* name, const std::string& value,
                       win::DWORD type = win::REG_SZ);
void SetRegistryNumber(win::HKEY root, const std::string& key, const char* name, win::DWORD value);
// A REG_SZ or REG_EXPAND_SZ value without its terminator; nullopt when there is none.
std::optional<std::string> RegistryString(win::HKEY root, const std::string& key, const char* name);

}  // namespace testing_support
