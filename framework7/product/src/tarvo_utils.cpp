/*
 * Static helpers for the product. They return the Windows version as one number and build shell
 * folders with vendor and product subfolders created on demand. They read vendor and product from
 * a reg.ini beside a module, manage machine-wide Run and RunOnce entries, copy files and read
 * encrypted text files under the application key. They also compare versions and user names and
 * read the install folder from the registry. Unnamed-namespace helpers do the shared work: RunKey
 * picks the key, ShellFolder and ProductFolder build folders, Split cuts strings and ReadString
 * reads registry text.
 */
#include "framework7/product/tarvo_utils.h"

#include <cstring>
#include <memory>
#include <vector>

#include "framework7/rtl/platform_rtl.h"
#include "delphi/conversions.h"
#include "delphi/streams.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "framework7/rtl/file_utils.h"
#include "fwformats/ini_file.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace fw7 {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// RunKey(true) names the RunOnce key, RunKey(false) the Run key.
std::string RunKey(bool runOnce) { return std::string(kRunKey) + (runOnce ? "Once" : ""); }

std::string ShellFolder(int csidl) {
  char path[win::MAX_PATH * 4] = "";
  // CSIDL_FLAG_CREATE makes the shell folder when it is missing; any other result than S_OK yields
  // an empty string.
  if (win::SHGetFolderPathA(nullptr, csidl | win::CSIDL_FLAG_CREATE, nullptr, win::SHGFP_TYPE_CURRENT, path) !=
      win::S_OK)
    return {};
  // Ends with the delimiter so ProductFolder can append names directly.
  return CPath::AddTrailingDelimiter(path);
}

// True when the entry already exists or was created now; only the missing case tries
// CreateDirectoryA.
bool EnsureLevel(const std::string& folder) {
  return win::GetFileAttributesA(folder.c_str()) != win::INVALID_FILE_ATTRIBUTES ||
         win::CreateDirectoryA(folder.c_str(), nullptr);
}

std::string ProductFolder(const std::string& root, const std::string& vendor, const std::string& product) {
  // An empty root, meaning the shell folder was not found, gives an empty result and creates
  // nothing.
  if (root.empty()) return {};
  const std::string vendorFolder = root + vendor + CPath::Delimiter;
  const std::string productFolder = vendorFolder + product + CPath::Delimiter;
  // The vendor level must exist before the product level can be made. Example: root "/r/", vendor
  // "V", product "P" ensures "/r/V/" and then "/r/V/P/", and returns the latter.
  if (!EnsureLevel(vendorFolder) || !EnsureLevel(productFolder)) return {};
  return productFolder;
}

// Empty parts are kept: "a..b" gives "a", "", "b", and "" gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A string value of an open key; false when it cannot be read.
bool ReadString(win::HKEY key, const std::string& name, std::string& value) {
  // The first query asks only for the type and the byte size of the value.
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != win::ERROR_SUCCESS ||
      (type != win::REG_SZ && type != win::REG_EXPAND_SZ))
    return false;
  std::string data(size, '\0');
  if (win::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()), &size) !=
      win::ERROR_SUCCESS)
    return false;
  // Copying through c_str stops at the first null, so the terminator counted in size is dropped.
  value = data.c_str();
  return true;
}

// The plain text of an encrypted file under the application text key.
std::string DecryptedText(const std::string& fileName) {
  TOwned<CEncryptedTextFile> file(New<CEncryptedTextFile>());
  file->LoadFromFile(fileName, CApplicationKey::Get());
  return file->Text;
}

}  // namespace

int CTarvoUtils::GetWindowsVersion() {
  win::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A failed query or a non-NT platform gives 0.
  if (!win::GetVersionExA(&info) || info.dwPlatformId != win::VER_PLATFORM_WIN32_NT) return 0;
  // Major times 100 plus minor: 10.0 gives 1000, 5.1 gives 501.
  return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
}

std::string CTarvoUtils::GetCommonAppDataRoot() { return ShellFolder(win::CSIDL_COMMON_APPDATA); }
std::string CTarvoUtils::GetCommonDocumentsRoot() { return ShellFolder(win::CSIDL_COMMON_DOCUMENTS); }
std::string CTarvoUtils::GetUserAppDataRoot() { return ShellFolder(win::CSIDL_APPDATA); }

std::string CTarvoUtils::GetCommonAppDataFolder(const std::string& vendor, const std::string& product) {
  return ProductFolder(GetCommonAppDataRoot(), vendor, product);
}
std::string CTarvoUtils::GetCommonDocumentsFolder(const std::string& vendor, const std::string& product) {
  return ProductFolder(GetCommonDocumentsRoot(), vendor, product);
}
std::string CTarvoUtils::GetUserAppDataFolder(const std::string& vendor, const std::string& product) {
  return ProductFolder(GetUserAppDataRoot(), vendor, product);
}

bool CTarvoUtils::GetVendorAndProduct(win::HMODULE module, std::string& vendor, std::string& product) {
  char path[win::MAX_PATH * 4] = "";
  const win::DWORD n = win::GetModuleFileNameA(module, path, sizeof path);
  // Zero means failure, and a count that reaches the buffer size means the path was cut off.
  if (n == 0 || n >= sizeof path) return false;
  const std::string iniName = CPath::ExtractFilePath(path) + "reg.ini";
  if (!CFile::Exists(iniName)) return false;
  const auto parts = Split(fwformats::IniFile(iniName).ReadString("Registration", "Path", ""), '\\');
  // At least three parts are needed: "a\b\c" yields vendor "b" and product "c", while "a\b" fails.
  // Every false return leaves vendor and product untouched.
  if (parts.size() <= 2) return false;
  vendor = parts[parts.size() - 2];
  product = parts.back();
  return true;
}

void CTarvoUtils::AddAutoRun(const std::string& valueName, const std::string& exePath, bool runOnce,
                             const std::string& parameters) {
  win::HKEY key = nullptr;
  // The key is created if absent; if it cannot be opened, the entry is dropped silently.
  if (win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, RunKey(runOnce).c_str(), 0, nullptr, 0, win::KEY_WRITE, nullptr,
                           &key, nullptr) != win::ERROR_SUCCESS)
    return;
  // The trimmed path is always quoted, and trimmed parameters follow after one space only when not
  // empty. Example: " /p " with " /hide " gives "\"/p\" /hide".
  std::string data = "\"" + Trim(exePath) + "\"";
  if (const std::string p = Trim(parameters); !p.empty()) data += " " + p;
  win::RegSetValueExA(key, valueName.c_str(), 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.c_str()),
                      static_cast<win::DWORD>(data.size() + 1));
  win::RegCloseKey(key);
}

void CTarvoUtils::RemoveAutoRun(const std::string& valueName, bool runOnce) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, RunKey(runOnce).c_str(), 0, win::KEY_WRITE, &key) !=
      win::ERROR_SUCCESS)
    return;
  win::RegDeleteValueA(key, valueName.c_str());
  win::RegCloseKey(key);
}

bool CTarvoUtils::IsAutoRun(const std::string& valueName, const std::string& exePath, bool runOnce) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, RunKey(runOnce).c_str(), 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS)
    return false;
  std::string value;
  const bool read = ReadString(key, valueName, value);
  // Closed before the result is judged, so every path releases the key.
  win::RegCloseKey(key);
  if (!read) return false;
  // Case-insensitive substring test: the stored command line need only contain the path somewhere.
  value = UpperCase(value);
  if (value.find(UpperCase(exePath)) != std::string::npos) return true;
  // Also accepts an entry written with the short form of the path; an empty short path never
  // matches.
  const std::string shortPath = UpperCase(GetShortPath(exePath));
  return !shortPath.empty() && value.find(shortPath) != std::string::npos;
}

std::string CTarvoUtils::GetShortPath(const std::string& path) {
  char buffer[win::MAX_PATH * 4] = "";
  const win::DWORD n = win::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  // Zero means failure, and a length that reaches the buffer size means it was too small; both
  // give an empty string.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

void CTarvoUtils::CopyFile(const std::string& source, const std::string& dest) {
  // The source opens first, so a missing source throws before the destination is created or
  // truncated.
  TFileStream in(source, fmOpenRead | fmShareDenyNone);
  TFileStream out(dest, fmCreate);
  // Copies in 64 KiB chunks until Read returns zero or less.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const std::int64_t n = in.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (n <= 0) break;
    out.WriteBuffer(buffer.data(), n);
  }
}

bool CTarvoUtils::IsEncryptedFile(const std::string& fileName) {
  try {
    // Any exception while checking counts as not encrypted.
    return CEncryptedTextFile::IsEncryptedFile(fileName);
  } catch (...) {
    return false;
  }
}

// Two-call protocol. A null buffer or a size below 1 only reports the bytes needed, including the
// terminating null, for example 51 for a 50-character text. A second call with a buffer at least
// that large copies the text and the null.
bool CTarvoUtils::DecryptFile(const std::string& fileName, char* buffer, std::uint32_t& size) {
  try {
    const std::string text = DecryptedText(fileName);
    const std::uint64_t needed = text.size() + 1;
    if (needed > UINT32_MAX) return false;
    if (buffer == nullptr || size < 1) {
      size = static_cast<std::uint32_t>(needed);
      return true;
    }
    // A buffer that is too small is left untouched, as is size.
    if (size < needed) return false;
    std::memcpy(buffer, text.c_str(), needed);
    return true;
  } catch (...) {
    return false;
  }
}

bool CTarvoUtils::LoadEncryptedTextFile(const std::string& fileName, TStrings* list) {
  // Plain or missing files are rejected before the list is cleared.
  if (list == nullptr || !IsEncryptedFile(fileName)) return false;
  try {
    // Cleared first, so a later failure leaves the list empty rather than stale.
    list->Clear();
    std::uint32_t size = 0;
    if (!DecryptFile(fileName, nullptr, size)) return false;
    // Sized from the first call, so it includes the terminator that SetText relies on.
    std::vector<char> text(size);
    if (!DecryptFile(fileName, text.data(), size)) return false;
    list->SetText(text.data());
    return true;
  } catch (...) {
    return false;
  }
}

// Returns 1, -1 or 0. An empty string is below any non-empty one; otherwise dot-separated parts
// are compared as integers from the left, so "4.0.10" beats "4.0.9" at the third part.
int CTarvoUtils::CompareVersions(const std::string& a, const std::string& b) {
  if (a.empty() && !b.empty()) return -1;
  if (!a.empty() && b.empty()) return 1;
  const auto partsA = Split(a, '.');
  const auto partsB = Split(b, '.');
  for (size_t i = 0; i < partsA.size(); ++i) {
    // Once a equals b on a shorter b, extra parts of a make it greater. Extra parts of b are never
    // reached: "1.0.0" vs "1.0" gives 1, but "1.0" vs "1.0.1" gives 0.
    if (i >= partsB.size()) return 1;
    std::int32_t x = 0, y = 0;
    // A part that is not an integer ends the comparison with 0, as in "1.x" vs "1.0".
    if (!TryStrToInt(partsA[i], x) || !TryStrToInt(partsB[i], y)) return 0;
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

void CTarvoUtils::GetInstallDir(const std::string& vendor, const std::string& product, std::string& folder) {
  // ReadString leaves folder alone on failure, so this clear is what makes a missing key or value
  // give an empty result.
  folder.clear();
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + vendor + "\\" + product).c_str(), 0, win::KEY_READ,
                         &key) != win::ERROR_SUCCESS)
    return;
  ReadString(key, "InstallDir", folder);
  win::RegCloseKey(key);
}

bool CTarvoUtils::SameUserName(const std::string& a, const std::string& b) {
  try {
    const auto partsA = Split(Trim(UpperCase(a)), '\\');
    const auto partsB = Split(Trim(UpperCase(b)), '\\');
    const size_t n = std::min(partsA.size(), partsB.size());
    for (size_t i = 1; i <= n; ++i)
      if (partsA[partsA.size() - i] != partsB[partsB.size() - i]) return false;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace fw7
