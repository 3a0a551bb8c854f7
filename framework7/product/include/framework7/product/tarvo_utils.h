// The desktop programs' shared product utilities: Windows version, the
// product's data folders, the vendor and product from "reg.ini", the
// autostart entry, file copy, the framework's encrypted text files and
// dotted version numbers. Stateless: every operation opens and closes what
// it needs. Folders end with the path delimiter, or are empty when they
// cannot be had.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/types.h"

namespace fw7 {

class CTarvoUtils {
 public:
  // major * 100 + minor on an NT platform, else 0.
  static int GetWindowsVersion();

  static std::string GetCommonAppDataRoot();
  static std::string GetCommonDocumentsRoot();
  static std::string GetUserAppDataRoot();
  // root + vendor + "/" + product + "/", both levels made when missing.
  static std::string GetCommonAppDataFolder(const std::string& vendor, const std::string& product);
  static std::string GetCommonDocumentsFolder(const std::string& vendor, const std::string& product);
  static std::string GetUserAppDataFolder(const std::string& vendor, const std::string& product);

  // [Registration] Path of "reg.ini" beside the module: the last two parts
  // of a path of more than two. False (outputs untouched) otherwise.
  static bool GetVendorAndProduct(win::HMODULE module, std::string& vendor, std::string& product);

  static void AddAutoRun(const std::string& valueName, const std::string& exePath, bool runOnce,
                         const std::string& parameters);
  static void RemoveAutoRun(const std::string& valueName, bool runOnce);
  static bool IsAutoRun(const std::string& valueName, const std::string& exePath, bool runOnce);

  static std::string GetShortPath(const std::string& path);
  // Raises the stream errors.
  static void CopyFile(const std::string& source, const std::string& dest);

  static bool IsEncryptedFile(const std::string& fileName);
  // Two calls: no buffer or size < 1 stores the size needed (text + 1); a
  // big enough buffer gets the text and a zero. False on any error and for a
  // buffer that is too small (size then unchanged).
  static bool DecryptFile(const std::string& fileName, char* buffer, std::uint32_t& size);
  static bool LoadEncryptedTextFile(const std::string& fileName, delphi::TStrings* list);

  // 1 when a is newer, -1 when older, 0 when equal (1.0 against 1.0.1 is 0).
  static int CompareVersions(const std::string& a, const std::string& b);

  // HKLM\SOFTWARE\<vendor>\<product> "InstallDir"; empty when missing.
  static void GetInstallDir(const std::string& vendor, const std::string& product, std::string& folder);
  // DOMAIN\user and user name the same user (case-insensitive).
  static bool SameUserName(const std::string& a, const std::string& b);
};

}  // namespace fw7
