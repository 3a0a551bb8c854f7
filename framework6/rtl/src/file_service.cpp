/*
 * Resolves the program's folders and files and wraps the file-system calls it needs.
 * CAbstractFileService builds folder paths from the "System" section of CSystem::Properties()
 * joined onto BaseFolder(), and supplies path helpers. Its platform hooks (copy, temp files,
 * directory test, module name, version info) throw or return empty values. CWinFileService
 * overrides those hooks with Windows API calls, asks the shell for special folders before falling
 * back to the base-class paths, and lists the temp files it creates so BeforeDestruction can
 * delete any left over. The free functions at the end go through CSystem::FileService().
 */
#include "framework6/rtl/file_service.h"

#include <cstdio>
#include <cstring>

#include "delphi/file_names.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/shell_service.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/system.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "platform/version.h"

namespace fw6 {

namespace {

// Passes key and defaultValue through to ReadString on the "System" section of the shared
// properties and returns what it writes into value.
std::string ReadSystemSetting(const std::string& key, const std::string& defaultValue) {
  std::string value;
  CSystem::Properties()->ReadString("System", key, value, true, defaultValue);
  return value;
}


// True only for an existing entry that is not a directory; a failed attribute query, such as for a
// missing path, gives false.
bool FileExists(const std::string& name) {
  const win::DWORD a = win::GetFileAttributesA(name.c_str());
  return a != win::INVALID_FILE_ATTRIBUTES && !(a & win::FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// CAbstractFileService

CAbstractFileService::CAbstractFileService(TComponent* owner) : CComponent(owner) {}

CAbstractFileService::~CAbstractFileService() = default;

// Joins the setting's folder, or defaultValue when the setting gives it, onto BaseFolder(), then
// adds a trailing separator. JoinPath returns the setting unchanged when BaseFolder() is empty.
std::string CAbstractFileService::SettingFolder(const std::string& key, const std::string& defaultValue) {
  return IncludeTrailingSeparator(JoinPath(BaseFolder(), ReadSystemSetting(key, defaultValue)));
}

std::string CAbstractFileService::DefaultCommonAppDataFolder() { return SettingFolder("CommonAppDataDir", "_CustomFiles"); }
std::string CAbstractFileService::DefaultCommonDataFolder() { return SettingFolder("CommonDataDir", "_CustomFiles"); }
std::string CAbstractFileService::DefaultUserAppDataFolder() { return SettingFolder("UserAppDataDir", "_CustomFiles"); }
// Unlike the other three defaults, which use _CustomFiles itself, the user data default nests Data
// under _CustomFiles.
std::string CAbstractFileService::DefaultUserDataFolder() {
  return SettingFolder("UserDataDir", JoinPath("_CustomFiles", "Data"));
}

// These base hooks make the abstract service copy nothing (CopyFile throws), report no directory,
// no temp folder and no module file, and hand out -1 as a temp index until a subclass overrides
// them.
void CAbstractFileService::CopyFile(const std::string&, const std::string&, bool) {
  throw CUnsupportedOperationException(this, "CopyFile()");
}
void CAbstractFileService::CheckWritablePath(const std::string&) {}
void CAbstractFileService::ReadVersionInfo(const std::string&, CVersionInfo&) {}
std::string CAbstractFileService::TempFolder() { return {}; }
int CAbstractFileService::NewTempFileName() { return -1; }
void CAbstractFileService::DeleteTempFile(const std::string&) {}
bool CAbstractFileService::DirectoryExists(const std::string&) { return false; }
std::string CAbstractFileService::ModuleFileName() { return {}; }

// Creates each missing level of the path in turn, joining parts with JoinPath. A leading slash or
// backslash starts the walk at "/", and empty parts from doubled or trailing separators are
// skipped. For "C:\a\b" it checks "C:", then "C:" plus "a", then adds "b", calling
// CreateDirectoryA only where DirectoryExists is false. Any failed create throws CIOException
// naming the whole path, not the failing level.
void CAbstractFileService::ForceDirectories(const std::string& path) {
  if (DirectoryExists(path)) return;
  std::string partial = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
  std::size_t start = 0;
  // Running while start equals the size lets a last part with no trailing separator still be
  // handled; start = size + 1 ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(std::string("/\\") + PathSeparator, start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      partial = JoinPath(partial, part);
      if (!DirectoryExists(partial) && !win::CreateDirectoryA(partial.c_str(), nullptr))
        throw CIOException(delphi::Format(res::SCouldNotCreateDirectory, path));
    }
    start = end + 1;
  }
}

// Adds PathSeparator only when folder does not already end in a slash, backslash or PathSeparator,
// so ("dir/", "x") gives "dir/x". An empty folder returns name alone.
std::string CAbstractFileService::JoinPath(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '\\' || last == '/' || last == PathSeparator) return folder + name;
  return folder + PathSeparator + name;
}

std::string CAbstractFileService::ForceFolder(const std::string& folder) {
  const std::string path = IncludeTrailingSeparator(folder);
  if (!DirectoryExists(path)) ForceDirectories(path);
  return path;
}

// The application name is the module file name stripped of folder and extension.
std::string CAbstractFileService::GetApplicationName() { return delphi::ChangeFileExt(delphi::ExtractFileName(ModuleFileName()), ""); }
std::string CAbstractFileService::GetApplicationFolder() { return IncludeTrailingSeparator(delphi::ExtractFilePath(ModuleFileName())); }
std::string CAbstractFileService::ModuleFolder() { return IncludeTrailingSeparator(delphi::ExtractFilePath(ModuleFileName())); }

// Both version getters create their CVersionInfo on the first call, fill it once from
// ModuleFileName() and return the cached object afterwards; both read the same file.
CVersionInfo* CAbstractFileService::ApplicationVersionInfo() {
  if (!applicationVersion_) {
    applicationVersion_.reset(New<CVersionInfo>());
    ReadVersionInfo(ModuleFileName(), *applicationVersion_);
  }
  return applicationVersion_.get();
}

CVersionInfo* CAbstractFileService::ModuleVersionInfo() {
  if (!moduleVersion_) {
    moduleVersion_.reset(New<CVersionInfo>());
    ReadVersionInfo(ModuleFileName(), *moduleVersion_);
  }
  return moduleVersion_.get();
}

// Combines the module's folder, its base name and ".ini"; AppIniFileName differs by putting an
// underscore before the name.
std::string CAbstractFileService::ModuleIniFileName() {
  return ModuleFolder() + delphi::ChangeFileExt(delphi::ExtractFileName(ModuleFileName()), "") + ".ini";
}

std::string CAbstractFileService::AppIniFileName() { return GetApplicationFolder() + "_" + GetApplicationName() + ".ini"; }

std::string CAbstractFileService::FilesFolder() { return SettingFolder("FileDir", "_Files"); }

// A non-empty DefaultImageDir is used as given, not joined onto BaseFolder(). Otherwise ImageDir,
// defaulting to Images under _Files, goes under BaseFolder(); TemplatesFolder works the same way.
std::string CAbstractFileService::ImagesFolder() {
  const std::string fixed = ReadSystemSetting("DefaultImageDir", "");
  if (!fixed.empty()) return IncludeTrailingSeparator(fixed);
  return SettingFolder("ImageDir", JoinPath("_Files", "Images"));
}

std::string CAbstractFileService::TemplatesFolder() {
  const std::string fixed = ReadSystemSetting("DefaultTemplateDir", "");
  if (!fixed.empty()) return IncludeTrailingSeparator(fixed);
  return SettingFolder("TemplateDir", JoinPath("_Files", "Templates"));
}

// Keeps digits, ASCII letters, '-', '.', '_' and spaces, turns each space into '_' and drops
// everything else, so "my file?.txt" becomes "my_file.txt".
std::string CAbstractFileService::NormalizeFileName(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' ||
                      c == '-' || c == '.' || c == '_';
    if (keep) out += c == ' ' ? '_' : c;
  }
  return out;
}

// A name is valid only when normalising changes nothing but letter case, so a space or any dropped
// character makes it invalid.
bool CAbstractFileService::IsValidFileName(const std::string& name) {
  return delphi::SameText(NormalizeFileName(name), name);
}

// Share mode 0 asks for exclusive read-write access. Any failure to open, including a missing file
// or denied access, counts as locked.
bool CAbstractFileService::IsFileLocked(const std::string& fileName) {
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                      win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) return true;
  win::CloseHandle(file);
  return false;
}

// The folders are tried in this order, and the first match wins.
bool CAbstractFileService::FindFile(std::string& name) {
  return FindFileInFolders(name, {GetApplicationFolder(), BaseFolder(), FilesFolder(), ImagesFolder(), TemplatesFolder(),
                                  UserAppDataFolder(), UserDataFolder()});
}

// A name containing any separator is only tested as given, and name is left unchanged. A bare name
// is tried in each folder in order, and the first existing match's full path is written back into
// name. A blank or all-whitespace name returns false.
bool CAbstractFileService::FindFileInFolders(std::string& name, const std::vector<std::string>& folders) {
  const std::string trimmed = delphi::Trim(name);
  if (trimmed.empty()) return false;
  if (trimmed.find_first_of(std::string("/\\") + PathSeparator) != std::string::npos) return FileExists(trimmed);
  for (const std::string& folder : folders) {
    const std::string candidate = JoinPath(folder, trimmed);
    if (FileExists(candidate)) {
      name = candidate;
      return true;
    }
  }
  return false;
}

void CAbstractFileService::SaveTextToFile(const std::string& fileName, const std::string& text) {
  CWinFileService::WriteTextFile(fileName, text);
}

// Reads exactly signature.size() bytes from the start of the file and compares them, so a shorter
// file, or a failed open or read, gives false. An empty signature matches any file that opens.
// Over 255 bytes calls AssertionFailed, since the buffer holds 256.
bool CAbstractFileService::ValidateFileSignature(const std::string& fileName, const std::string& signature) {
  if (signature.size() > 255) delphi::AssertionFailed(res::SValidateSignatureBuffer, "KuSystem");
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                      nullptr, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) return false;
  char buffer[256] = {};
  win::DWORD read = 0;
  const bool ok = win::ReadFile(file, buffer, win::DWORD(signature.size()), &read, nullptr) && read == signature.size();
  win::CloseHandle(file);
  return ok && std::memcmp(buffer, signature.data(), signature.size()) == 0;
}

// Builds the key under Software from the company name in the module's version info and the
// application name.
std::string CAbstractFileService::RegistryRoot() {
  return "Software\\" + ModuleVersionInfo()->CompanyName + "\\" + GetApplicationName();
}

// CWinFileService

CWinFileService::~CWinFileService() = default;

// Deletes each temp file still listed, last to first, before the base class tears down. Empty
// entries left by failed name requests are skipped.
void CWinFileService::BeforeDestruction() {
  if (tempFiles_)
    for (int i = tempFiles_->Count() - 1; i >= 0; --i) {
      const std::string name = tempFiles_->Get(i);
      if (!name.empty() && FileExists(name)) win::DeleteFileA(name.c_str());
    }
  CAbstractFileService::BeforeDestruction();
}

// Each Windows default asks the shell first. The common folders fall back to this class's user
// folders, which in turn fall back to the settings-based paths of the base class.
std::string CWinFileService::DefaultCommonAppDataFolder() {
  const std::string folder = CWinShellService::GetSpecialFolder(win::CSIDL_COMMON_APPDATA, "");
  return folder.empty() ? DefaultUserAppDataFolder() : folder;
}

std::string CWinFileService::DefaultCommonDataFolder() {
  const std::string folder = CWinShellService::GetSpecialFolder(win::CSIDL_COMMON_DOCUMENTS, "");
  return folder.empty() ? DefaultUserDataFolder() : folder;
}

std::string CWinFileService::DefaultUserAppDataFolder() {
  const std::string folder = CWinShellService::GetSpecialFolder(win::CSIDL_APPDATA, "");
  return folder.empty() ? CAbstractFileService::DefaultUserAppDataFolder() : folder;
}

std::string CWinFileService::DefaultUserDataFolder() {
  const std::string folder = CWinShellService::PersonalFolder("");
  return folder.empty() ? CAbstractFileService::DefaultUserDataFolder() : folder;
}

// CopyFileA's third argument means fail-if-exists, so overwrite is passed inverted.
void CWinFileService::CopyFile(const std::string& source, const std::string& target, bool overwrite) {
  if (!win::CopyFileA(source.c_str(), target.c_str(), overwrite ? win::FALSE : win::TRUE))
    throw CIOException(delphi::Format(res::SCannotCopyFile, target));
}

// Rejects paths longer than 260 characters. On NT 5 or later it also rejects any path inside the
// Windows folder, compared without case after a trailing separator is added.
void CWinFileService::CheckWritablePath(const std::string& path) {
  if (path.size() > 260) throw CIOException(delphi::Format(res::SPathTooLong, path));
  win::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (win::GetVersionExA(&version) && version.dwPlatformId == win::VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5) {
    const std::string windows = CWinShellService::WindowsFolder();
    if (!windows.empty() && delphi::StartsText(windows, IncludeTrailingSeparator(path)))
      throw CIOException(res::SWindowsFolder);
  }
}

// Takes the first translation entry of the version resource and builds each "\StringFileInfo\<8
// hex digits>\<name>" query from it; words 0x0409 and 0x04B0 give "040904B0". A failure before the
// string reads leaves info untouched, and a string that cannot be read becomes empty.
void CWinFileService::ReadVersionInfo(const std::string& fileName, CVersionInfo& info) {
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return;
  std::string block(size, '\0');
  if (!win::GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) return;
  void* data = nullptr;
  win::UINT length = 0;
  if (!win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length) || length < 4) return;
  const auto* words = static_cast<const win::WORD*>(data);
  // Eight hex digits plus the terminator.
  char translation[9];
  std::snprintf(translation, sizeof translation, "%04X%04X", unsigned(words[0]), unsigned(words[1]));
  const auto value = [&](const char* name) {
    void* text = nullptr;
    win::UINT n = 0;
    const std::string path = std::string("\\StringFileInfo\\") + translation + "\\" + name;
    if (!win::VerQueryValueA(block.data(), path.c_str(), &text, &n) || !text) return std::string();
    return std::string(static_cast<const char*>(text));
  };
  info.CompanyName = value("CompanyName");
  info.FileDescription = value("FileDescription");
  info.FileVersion()->SetText(value("FileVersion"));
  info.InternalName = value("InternalName");
  info.LegalCopyright = value("LegalCopyright");
  info.LegalTrademarks = value("LegalTrademarks");
  info.OriginalFileName = value("OriginalFilename");
  info.ProductName = value("ProductName");
  info.ProductVersion()->SetText(value("ProductVersion"));
  info.Comments = value("Comments");
}

// GetTempPathA returns the length without the terminator, or the needed size when the buffer is
// too small. Zero or any value not below the buffer size gives an empty path.
std::string CWinFileService::TempFolder() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::DWORD n = win::GetTempPathA(sizeof buffer, buffer);
  return IncludeTrailingSeparator(n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string());
}

// Returns the new entry's index in the temp list, not a handle. GetTempFileNameA with 0 creates a
// uniquely named file with a "$" prefix. If that fails, an empty name is still added, so an index
// is returned either way and BeforeDestruction skips the blank entry.
int CWinFileService::NewTempFileName() {
  std::string name;
  char buffer[win::MAX_PATH * 4] = {};
  const std::string folder = TempFolder();
  if (!folder.empty() && win::GetTempFileNameA(folder.c_str(), "$", 0, buffer) != 0) name = buffer;
  if (!tempFiles_) tempFiles_.reset(New<CStringList>());
  return tempFiles_->Add(name);
}

// Drops the name from the temp list first so BeforeDestruction will not try it again, then deletes
// the file if it is still there.
void CWinFileService::DeleteTempFile(const std::string& name) {
  if (name.empty()) return;
  if (tempFiles_) {
    const int index = tempFiles_->IndexOf(name);
    if (index >= 0) tempFiles_->Delete(index);
  }
  if (FileExists(name)) win::DeleteFileA(name.c_str());
}

bool CWinFileService::DirectoryExists(const std::string& path) {
  const win::DWORD a = win::GetFileAttributesA(path.c_str());
  return a != win::INVALID_FILE_ATTRIBUTES && (a & win::FILE_ATTRIBUTE_DIRECTORY);
}

// CIOException passes through unchanged; any other framework Exception is rethrown as a
// CIOException naming the path.
void CWinFileService::ForceDirectories(const std::string& path) {
  try {
    CAbstractFileService::ForceDirectories(path);
  } catch (const CIOException&) {
    throw;
  } catch (const Exception&) {
    throw CIOException(delphi::Format(res::SCouldNotCreateDirectory, path));
  }
}

// nullptr asks for the running executable. A result that fills the buffer is taken as truncated
// and gives an empty name.
std::string CWinFileService::ModuleFileName() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::DWORD n = win::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// Passes the text through a string list so line breaks come out in the list's own form before
// writing, and CREATE_ALWAYS replaces any existing file. A failed open throws EFCreateError with
// the system error text; a failed or short write throws EWriteError after the handle is closed.
void CWinFileService::WriteTextFile(const std::string& fileName, const std::string& text) {
  TStringList lines;
  lines.SetTextStr(text);
  const std::string data = lines.GetTextStr();
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS,
                                      win::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win::INVALID_HANDLE_VALUE)
    throw delphi::EFCreateError(delphi::Format("Cannot create file \"%s\". %s", fileName,
                                               delphi::TrimRight(win::ErrorText(win::GetLastError()))));
  win::DWORD written = 0;
  const bool ok = win::WriteFile(file, data.data(), win::DWORD(data.size()), &written, nullptr) && written == data.size();
  win::CloseHandle(file);
  if (!ok) throw delphi::EWriteError(delphi::Format("Could not write the file '%s'", fileName));
}

// Both free functions defer to the file service currently held by CSystem.
std::string CombinePath(const std::string& folder, const std::string& name) {
  return CSystem::FileService()->JoinPath(folder, name);
}

std::string IncludeTrailingSeparator(const std::string& folder) {
  return CSystem::FileService()->IncludeTrailingSeparator(folder);
}

}  // namespace fw6
