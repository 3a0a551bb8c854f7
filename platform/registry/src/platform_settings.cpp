/*
 * Reads typed settings under the machine hive's platform key: Value fetches a value's bytes only
 * when its type matches, and the getters turn those bytes into a number or text, giving nullopt
 * for a missing key, a missing value or a wrong type.
 */
#include "platform/platform_settings.h"

#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"

namespace platform {

using namespace win;

namespace {

constexpr const char* kPlatformKey = "SOFTWARE\\Tovik\\Platform";

// The value's bytes when it has `wanted` type.
std::optional<std::vector<BYTE>> Value(const char* name, DWORD wanted) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlatformKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::vector<BYTE> data;
  // With no buffer this first call returns only the type and the size needed.
  LONG status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && type == wanted) {
    data.resize(size);
    status = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    data.resize(size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != wanted) return std::nullopt;
  return data;
}

}  // namespace

std::optional<DWORD> PlatformNumber(const char* name) {
  const auto data = Value(name, REG_DWORD);
  if (!data || data->size() != sizeof(DWORD)) return std::nullopt;
  DWORD value = 0;
  std::copy(data->begin(), data->end(), reinterpret_cast<BYTE*>(&value));
  return value;
}

std::optional<std::string> PlatformText(const char* name) {
  const auto data = Value(name, REG_SZ);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  // The text ends at its first NUL, so a stored terminator and anything after it are dropped.
  if (const auto end = text.find('\0'); end != std::string::npos) text.erase(end);
  return text;
}

}  // namespace platform
