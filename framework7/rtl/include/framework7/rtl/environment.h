// Where the program lives: its executable, folder, the framework's settings
// file and the special folders.
#pragma once
#include <string>

#include "framework7/rtl/properties.h"

namespace fw7 {

class CEnvironment {
 public:
  static std::string GetExeFileName();
  // With a trailing delimiter.
  static std::string GetAppFolder();
  // "<app folder>_<program>.ini".
  static std::string GetSettingsFileName();
  static CProperties& GetProperties();
  // Types 0 to 19 (see the table in the source), with a trailing delimiter;
  // CSystemException "Folder type (%d) not supported." otherwise.
  static std::string GetSpecialFolder(int type);

  // The unit's start and end: its shell listener and settings store.
  static void Initialize();
  static void Finalize();
};

}  // namespace fw7
