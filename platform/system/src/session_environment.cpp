/*
 * Shares the desktop session's display variables through HKCU\Volatile Environment.
 * SessionEnvironmentKeeper writes this process's values there when constructed and deletes them
 * when destroyed. AdoptSessionEnvironment reads them back into another process's environment,
 * setting each kept variable and unsetting each missing one. Key wraps a registry handle that
 * closes itself and is null when opening fails.
 */
#include "platform/session_environment.h"

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"

namespace platform {

using namespace win;

const char* const kSessionVariables[5] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                          "DBUS_SESSION_BUS_ADDRESS"};

namespace {

constexpr const char* kVolatileEnvironment = "Volatile Environment";
constexpr DWORD kLongestValue = 4096;  // bytes with the terminator

// With create true the key is created or opened for full access. Otherwise it is opened only for
// reading, so adopting never creates the key.
class Key {
 public:
  explicit Key(bool create) {
    const LONG status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, kVolatileEnvironment, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                               : RegOpenKeyExA(HKEY_CURRENT_USER, kVolatileEnvironment, 0, KEY_READ, &key_);
    if (status != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A kept variable: a string value of sensible length.
bool ReadValue(HKEY key, const char* name, std::string& value) {
  // The buffer holds kLongestValue bytes. A failed query, or a type other than REG_SZ or
  // REG_EXPAND_SZ, counts as not kept. REG_EXPAND_SZ text is not expanded.
  DWORD type = 0, size = kLongestValue;
  value.assign(kLongestValue, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  // Size comes back in bytes including the terminator. "wayland-0" stored in 10 bytes shrinks to
  // 10, then to 9 characters once the trailing NUL is dropped.
  value.resize(size);
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return !value.empty();
}

}  // namespace

SessionEnvironmentKeeper::SessionEnvironmentKeeper() {
  Key key(true);
  if (key.get() == nullptr) return;
  for (const char* name : kSessionVariables) {
    const char* value = std::getenv(name);
    // An unset or empty variable deletes its value, so a value left from an earlier session is not
    // lent.
    if (value != nullptr && *value != '\0') {
      const std::string text = value;
      RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
    } else {
      RegDeleteValueA(key.get(), name);
    }
  }
  RegFlushKey(key.get());
}

SessionEnvironmentKeeper::~SessionEnvironmentKeeper() {
  {
    // The inner block closes this handle before RegDeleteKeyA runs. The key is removed only when
    // no subkeys or values remain, so values kept by others survive.
    Key key(true);
    if (key.get() == nullptr) return;
    for (const char* name : kSessionVariables) RegDeleteValueA(key.get(), name);
    DWORD subKeys = 0, values = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
        subKeys != 0 || values != 0)
      return;
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, kVolatileEnvironment);
}

bool AdoptSessionEnvironment() {
  Key key(false);
  bool display = false;
  for (const char* name : kSessionVariables) {
    std::string value;
    if (key.get() != nullptr && ReadValue(key.get(), name, value)) {
      ::setenv(name, value.c_str(), 1);
      // Of the five names, only DISPLAY and WAYLAND_DISPLAY contain "DISPLAY". A missing key
      // unsets all five and returns false.
      display = display || std::string(name).find("DISPLAY") != std::string::npos;
    } else {
      ::unsetenv(name);
    }
  }
  return display;
}

}  // namespace platform
