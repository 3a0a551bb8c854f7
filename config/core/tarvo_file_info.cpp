#include "tarvo_file_info.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "framework7/rtl/file_version_info.h"
#include "support_report.h"

namespace fs = std::filesystem;

namespace sparlo_config {

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A stamp that cannot be converted counts as now.
std::time_t LastChange(const fs::path& path) {
  std::error_code error;
  const auto stamp = fs::last_write_time(path, error);
  if (error) return std::time(nullptr);
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
}

}  // namespace

std::string CTarvoFileInfo::ShortVersion(const std::string& productVersion) {
  const auto first = productVersion.find('.');
  const auto second = first == std::string::npos ? first : productVersion.find('.', first + 1);
  return second == std::string::npos ? productVersion : productVersion.substr(0, second);
}

void CTarvoFileInfo::GetFileInfo(const std::string& file, TTarvoFileInfo& info) {
  const std::string name = Trim(file);
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  if (name.empty() || error || !fs::exists(status)) return;
  const fs::path path(name);
  info.DisplayName = path.filename().string();
  info.Directory = fs::is_directory(status);
  info.ReadOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
  info.Hidden = info.DisplayName.rfind('.', 0) == 0;
  info.Archive = !info.Directory;
  info.System = info.VolumeLabel = false;
  info.Size = info.Directory ? 0 : std::uint32_t(fs::file_size(path, error));
  info.SizeText = FormatSize(info.Size);

  const std::time_t changed = LastChange(path);
  std::tm local{};
  localtime_r(&changed, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%y %H:%M:%S", &local);
  info.TimeStampText = text;
  const auto block = fw7::ReadFileVersionBlock(name);
  // The block holds the texts of its first translation, as "<key>\<name>".
  if (block)
    for (const auto& [path, value] : block->strings) {
      const std::string field = path.substr(path.find('\\') + 1);
      if (field == "CompanyName") info.CompanyName = value;
      else if (field == "FileDescription") info.FileDescription = value;
      else if (field == "FileVersion") info.FileVersion = value;
      else if (field == "ProductName") info.ProductName = value;
      else if (field == "ProductVersion") info.ProductVersion = value;
    }
  info.ShortVersion = ShortVersion(info.ProductVersion);
}

}  // namespace sparlo_config
