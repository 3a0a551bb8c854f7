// One open registry key of the desktop program: typed reads that say whether
// the value was there with the right type, and writes that say whether they
// went through.
#pragma once
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"

namespace sparlo_config {

class RegistryKey {
 public:
  // Opens `path` below `root`; with `create` the key is made when missing.
  RegistryKey(win::HKEY root, const std::string& path, bool create);
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  // Whether opening failed only because the key is not there.
  bool IsMissing() const { return status_ == win::LONG(win::ERROR_FILE_NOT_FOUND); }
  // A number is a REG_DWORD value; anything else counts as missing.
  bool ReadNumber(const char* name, int& value) const;
  // A text is a REG_SZ or REG_EXPAND_SZ value (taken without expansion).
  bool ReadText(const char* name, std::string& value) const;
  // A text as a report or a choice takes it: a missing value is an empty
  // text; false only for a key that is not open or a value of another type.
  bool ReadTextOrEmpty(const char* name, std::string& value) const;
  bool WriteNumber(const char* name, int value);
  bool WriteText(const char* name, const std::string& value);

 private:
  win::HKEY key_ = nullptr;
  win::LONG status_ = 0;
};

}  // namespace sparlo_config
