#include "framework7/product/pelnor_defs.h"

namespace fw7::pelnor {

const std::map<std::string, std::string>& DefaultLinkValues() {
  static const std::map<std::string, std::string> defaults = {
      {"HomePageUrl", "https://www.ulmer-software.example/"},
      {"ContactEmail", "service@ulmer-software.example"},
      {"ServiceEmail", "service@ulmer-software.example"},
      {"TechSupportUrl", "https://support.ulmer-software.example/"},
      {"ResourcesUrl", "https://www.ulmer-software.example/company/"},
      {"UpdateUrl", "https://www.ulmer-software.example/updates/Sparlo/4.0"},
      {"DownloadUrl", "https://www.ulmer-software.example/updates/Sparlo/4.0/Download/"},
      {"CopyRight", "Copyright (C) Ulmer Software. All rights reserved."},
  };
  return defaults;
}

std::map<std::string, std::string>& LinkValues() {
  // Copied from the defaults on first call; later edits change only this copy, never what
  // DefaultLinkValues returns.
  static std::map<std::string, std::string> values = DefaultLinkValues();
  return values;
}

TProgramFiles& ProgramFiles() {
  static TProgramFiles files;
  return files;
}

}  // namespace fw7::pelnor
