#include "testing/registry_values.h"

#include <stdexcept>

#include "platform/errors.h"

namespace testing_support {
namespace {

void SetValue(win::HKEY root, const std::string& key, const char* name, win::DWORD type, const void* data,
              win::DWORD size) {
  win::HKEY opened = nullptr;
  if (win::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
      win::ERROR_SUCCESS)
    throw std::runtime_error("cannot create the key " + key);
  win::LONG rc = win::RegSetValueExA(opened, name, 0, type, static_cast<const win::BYTE*>(data), size);
  win::RegCloseKey(opened);
  if (rc != win::ERROR_SUCCESS) throw std::runtime_error("cannot write " + key + "\\" + name);
}

}  // namespace

void SetRegistryString(win::HKEY root, const std::string& key, const char* name, const std::string& value,
                       win::DWORD type) {
  SetValue(root, key, name, type, value.c_str(), static_cast<win::DWORD>(value.size() + 1));
}

void SetRegistryNumber(win::HKEY root, const std::string& key, const char* name, win::DWORD value) {
  SetValue(root, key, name, win::REG_DWORD, &value, sizeof value);
}

std::optional<std::string> RegistryString(win::HKEY root, const std::string& key, const char* name) {
  win::HKEY opened = nullptr;
  if (win::RegOpenKeyExA(root, key.c_str(), 0, win::KEY_READ, &opened) != win::ERROR_SUCCESS) return std::nullopt;
  win::DWORD type = 0, size = 0;
  std::optional<std::string> value;
  if (win::RegQueryValueExA(opened, name, nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS &&
      (type == win::REG_SZ || type == win::REG_EXPAND_SZ)) {
    std::string text(size, '\0');
    if (win::RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<win::BYTE*>(text.data()), &size) ==
        win::ERROR_SUCCESS) {
      text.resize(size);
      while (!text.empty() && text.back() == '\0') text.pop_back();
      value = text;
    }
  }
  win::RegCloseKey(opened);
  return value;
}

}  // namespace testing_support
