// Facts about a program file for the support report and the About box: size,
// time stamp, attributes and the texts of its version record.
#pragma once
#include <cstdint>
#include <string>

namespace sparlo_config {

struct TTarvoFileInfo {
  std::string DisplayName;  // the file's name
  std::uint32_t Size = 0;
  std::string SizeText;
  std::string TimeStampText;  // the last change, local time, "dd/mm/yy hh:mm:ss"
  bool Archive = false, ReadOnly = false, System = false, Hidden = false, VolumeLabel = false, Directory = false;
  std::string CompanyName, FileDescription, FileVersion, ProductName, ProductVersion;
  std::string ShortVersion;  // the product version up to its second "."
};

class CTarvoFileInfo {
 public:
  // Leaves `info` as it was when the trimmed name is empty or the file does not exist.
  static void GetFileInfo(const std::string& file, TTarvoFileInfo& info);
  // "4.0.1.2" gives "4.0"; a version with fewer than two dots stays whole.
  static std::string ShortVersion(const std::string& productVersion);
};

}  // namespace sparlo_config
