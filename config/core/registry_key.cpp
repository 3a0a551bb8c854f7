/*
 * Owns one registry key handle: the constructor opens or creates it, and the destructor closes it.
 * status_ keeps the open result so that IsMissing can tell a missing key from other failures.
 * Every read and write first checks key_. A key that failed to open therefore makes each call
 * return false instead of raising an error.
 */
#include "registry_key.h"

#include <vector>

#include "platform/errors.h"

namespace sparlo_config {

using namespace win;

RegistryKey::RegistryKey(HKEY root, const std::string& path, bool create) {
  HKEY key = nullptr;
  // Created keys get full access. Opened keys are read-only, so writes through them fail.
  const LONG result = create ? RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr)
                             : RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
  status_ = result;
  // key_ stays null on failure, and every member checks for that.
  if (result == ERROR_SUCCESS) key_ = key;
}

RegistryKey::~RegistryKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

bool RegistryKey::ReadNumber(const char* name, int& value) const {
  DWORD type = 0, data = 0, size = sizeof data;
  // Any other type, or a size other than 4 bytes, is rejected, and value is left unchanged.
  if (key_ == nullptr || RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return false;
  // Stored values above 2147483647 come out negative.
  value = int(data);
  return true;
}

bool RegistryKey::ReadText(const char* name, std::string& value) const {
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the type and byte size.
  if (key_ == nullptr || RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  // The extra zero byte ends the text even when the stored bytes carry no terminator.
  std::vector<char> data(size + 1, '\0');
  // A value that grew between the two queries fails here, returning false.
  if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) return false;
  value.assign(data.data());  // up to the terminator
  return true;
}

bool RegistryKey::ReadTextOrEmpty(const char* name, std::string& value) const {
  // The probe passes no buffers. Only "not found" counts as an empty text; every other result goes
  // through ReadText.
  if (key_ != nullptr && RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND) {
    value.clear();
    return true;
  }
  return ReadText(name, value);
}

bool RegistryKey::WriteNumber(const char* name, int value) {
  // A negative level is stored as its DWORD bit pattern (-1 becomes 0xFFFFFFFF), and ReadNumber
  // turns it back into -1.
  const DWORD data = DWORD(value);
  return key_ != nullptr &&
         RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

bool RegistryKey::WriteText(const char* name, const std::string& value) {
  // The size includes the terminating zero.
  return key_ != nullptr && RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                           DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace sparlo_config
