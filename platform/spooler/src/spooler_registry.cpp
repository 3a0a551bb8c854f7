/*
 * Wraps the Win32 registry calls for HKEY_LOCAL_MACHINE keys under the print key. Path helpers
 * build the subkey names, and Key owns one open handle. The typed getters all read through Raw,
 * which sizes a value and then fetches it. A missing key or value comes back as nullopt or empty,
 * while any other registry error becomes a failure through Check.
 */
#include "spooler_registry.h"

#include <cstring>

#include "spooler_error.h"

namespace platform::spooler {

using namespace win;

const char* const kPrintKey = "SYSTEM\\CurrentControlSet\\Control\\Print";

std::string PrintersKey() { return std::string(kPrintKey) + "\\Printers"; }
// Joins with backslashes: PrinterKey("Office") gives kPrintKey followed by "\Printers\Office".
std::string PrinterKey(const std::string& printer) { return PrintersKey() + "\\" + printer; }
std::string MonitorsKey() { return std::string(kPrintKey) + "\\Monitors"; }
std::string MonitorKey(const std::string& monitor) { return MonitorsKey() + "\\" + monitor; }
std::string EnvironmentKey(const std::string& environment) {
  return std::string(kPrintKey) + "\\Environments\\" + environment;
}

namespace {

void Check(LONG result) {
  if (result != ERROR_SUCCESS) Fail(static_cast<DWORD>(result));
}

}  // namespace

std::optional<Key> Key::Open(const std::string& path, bool write) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, write ? KEY_ALL_ACCESS : KEY_READ, &key);
  // Only a missing key or path maps to nullopt. Access denial and all other errors fail through
  // Check.
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) return std::nullopt;
  Check(result);
  return Key(key);
}

Key Key::Create(const std::string& path) {
  HKEY key = nullptr;
  Check(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr));
  return Key(key);
}

void Key::DeleteTree(const std::string& path) {
  LONG result = RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
  // Deleting a tree that is not there counts as done.
  if (result != ERROR_FILE_NOT_FOUND && result != ERROR_PATH_NOT_FOUND) Check(result);
}

Key::~Key() {
  if (key_ != nullptr) RegCloseKey(key_);
}

std::optional<std::vector<BYTE>> Key::Raw(const char* name, DWORD* type) const {
  // Loops because a value may grow between sizing it and reading it. ERROR_MORE_DATA starts over
  // with a fresh size.
  for (;;) {
    DWORD size = 0;
    LONG result = RegQueryValueExA(key_, name, nullptr, type, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(result);
    std::vector<BYTE> data(size);
    result = RegQueryValueExA(key_, name, nullptr, type, data.data(), &size);
    if (result == ERROR_MORE_DATA) continue;  // it grew meanwhile
    if (result == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(result);
    // The second read may report fewer bytes than the first, so data is trimmed to that count.
    data.resize(size);
    return data;
  }
}

std::optional<std::string> Key::String(const char* name) const {
  DWORD type = 0;
  auto data = Raw(name, &type);
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  std::string s(data->begin(), data->end());
  // Cuts at the first zero, dropping the stored terminator: "abc\0" gives "abc".
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

std::optional<DWORD> Key::Dword(const char* name) const {
  DWORD type = 0;
  auto data = Raw(name, &type);
  // A REG_DWORD whose length is not 4 bytes reads as missing.
  if (!data || type != REG_DWORD || data->size() != sizeof(DWORD)) return std::nullopt;
  DWORD v;
  std::memcpy(&v, data->data(), sizeof(v));
  return v;
}

std::optional<std::vector<BYTE>> Key::Binary(const char* name) const {
  DWORD type = 0;
  auto data = Raw(name, &type);
  if (!data || type != REG_BINARY) return std::nullopt;
  return data;
}

std::vector<std::string> Key::MultiString(const char* name) const {
  DWORD type = 0;
  auto data = Raw(name, &type);
  std::vector<std::string> out;
  if (!data || type != REG_MULTI_SZ) return out;
  std::string current;
  // The bytes "a\0b\0\0" give {"a","b"}. An unterminated last entry is still kept by the check
  // after the loop.
  for (BYTE b : *data) {
    if (b != 0) {
      current += static_cast<char>(b);
    } else if (current.empty()) {
      break;  // the empty entry ends the list
    } else {
      out.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

void Key::SetString(const char* name, const std::string& value) {
  Check(RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)));
}

void Key::SetDword(const char* name, DWORD value) {
  Check(RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)));
}

void Key::SetBinary(const char* name, const void* data, std::size_t size) {
  Check(RegSetValueExA(key_, name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size)));
}

void Key::SetMultiString(const char* name, const std::vector<std::string>& values) {
  std::string block;
  // Each entry ends with a zero and one more zero closes the list. {"a","b"} stores "a\0b\0\0" (5
  // bytes), and an empty vector stores a single zero.
  for (const auto& v : values) block += v + '\0';
  block += '\0';
  Check(RegSetValueExA(key_, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block.data()),
                       static_cast<DWORD>(block.size())));
}

void Key::DeleteValue(const char* name) {
  LONG result = RegDeleteValueA(key_, name);
  // Removing a value that is not there succeeds.
  if (result != ERROR_FILE_NOT_FOUND) Check(result);
}

std::vector<std::string> Key::SubKeys() const {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // The length is reset on every round, because RegEnumKeyExA overwrites it with the length of
    // the name it read.
    DWORD length = sizeof(name);
    LONG result = RegEnumKeyExA(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    Check(result);
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace platform::spooler
