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

}  // namespace testing_support
