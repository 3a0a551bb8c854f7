// The one place in the run time that asks the operating system for what the
// platform stand-in does not offer yet (module path, special folders, the
// machine key of the registry, the shell's "open", locale data, screen
// resolution). Tests and programs may install their own implementation.
#pragma once
#include <cstdint>
#include <string>

namespace fw7 {

class COsServices {
 public:
  virtual ~COsServices() = default;

  // The running program's full path.
  virtual std::string ModuleFileName();
  // The folder of a special folder number (Windows' CSIDL); false when unknown.
  virtual bool GetFolderPath(int csidl, std::string& path);
  virtual std::string SystemFolder();
  // A string value of HKEY_LOCAL_MACHINE, read only; false when missing.
  virtual bool ReadMachineString(const std::string& key, const std::string& valueName, std::string& value);
  // The shell's verb (empty: default) on a file with parameters; the shell's
  // result code (above 32 on success).
  virtual int ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                           bool hidden);
  // The thread's locale identifier.
  virtual std::uint32_t ThreadLocale();
  // A locale's text for one of the LOCALE_* items; false when unknown.
  virtual bool GetLocaleInfo(std::uint32_t lcid, std::uint32_t type, std::string& text);
  virtual int ScreenPixelsPerInchY() { return 96; }
  // A message identifier in 0xC000..0xFFFF, the same for the same name in
  // every process (names compare without regard to case).
  virtual unsigned RegisterWindowMessage(const std::string& name);
};

COsServices& OsServices();
// Installs services (not owned; null restores the defaults); returns the previous ones.
COsServices* SetOsServices(COsServices* services);

}  // namespace fw7
