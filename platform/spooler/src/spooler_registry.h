// The spooler's keys below HKLM\SYSTEM\CurrentControlSet\Control\Print, read
// and written through the registry API. Failures throw SpoolerError.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform::spooler {

// "SYSTEM\CurrentControlSet\Control\Print" and its parts.
extern const char* const kPrintKey;
std::string PrintersKey();
std::string PrinterKey(const std::string& printer);
std::string MonitorsKey();
std::string MonitorKey(const std::string& monitor);
std::string EnvironmentKey(const std::string& environment);

// An open key of HKEY_LOCAL_MACHINE.
class Key {
 public:
  // Opens an existing key; nullopt when it is missing.
  static std::optional<Key> Open(const std::string& path, bool write = false);
  // Opens or creates a key.
  static Key Create(const std::string& path);
  static bool Exists(const std::string& path) { return Open(path).has_value(); }
  // Removes a key with everything below it; a missing key is no error.
  static void DeleteTree(const std::string& path);

  Key(Key&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  Key& operator=(Key&&) = delete;
  ~Key();

  // Values of the wrong type or missing read as nullopt.
  std::optional<std::string> String(const char* name) const;  // REG_SZ or REG_EXPAND_SZ
  std::optional<win::DWORD> Dword(const char* name) const;
  std::optional<std::vector<win::BYTE>> Binary(const char* name) const;
  std::vector<std::string> MultiString(const char* name) const;
  std::string StringOr(const char* name, const std::string& fallback = {}) const {
    return String(name).value_or(fallback);
  }
  win::DWORD DwordOr(const char* name, win::DWORD fallback = 0) const { return Dword(name).value_or(fallback); }

  void SetString(const char* name, const std::string& value);
  void SetDword(const char* name, win::DWORD value);
  void SetBinary(const char* name, const void* data, std::size_t size);
  void SetMultiString(const char* name, const std::vector<std::string>& values);
  void DeleteValue(const char* name);

  std::vector<std::string> SubKeys() const;

 private:
  explicit Key(win::HKEY key) : key_(key) {}
  std::optional<std::vector<win::BYTE>> Raw(const char* name, win::DWORD* type) const;
  win::HKEY key_;
};

}  // namespace platform::spooler
