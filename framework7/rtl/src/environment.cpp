/*
 * Gives process-wide access to the running executable's name and folder, a settings file beside
 * it, and special system folders. Settings live in a lazily created CIniFileProperties named after
 * the executable with a leading underscore. The shell listener made by Initialize looks programs
 * up in that file's Applications section. Both objects sit in one heap-held state that is never
 * deleted; Finalize releases them, and a later GetProperties or Initialize makes them anew.
 */
#include "framework7/rtl/environment.h"

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_utils.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/os_services.h"
#include "framework7/rtl/resources.h"
#include "framework7/rtl/shell.h"

namespace fw7 {

namespace {

// Resolves a program by the "Applications" section of the settings file.
class CShellServiceListener : public CAbstractShellServiceListener {
  FW7_CLASS(CShellServiceListener, CAbstractShellServiceListener)

 public:
  // The key is only the file name part, so C:\tools\edit.exe and edit.exe both look up edit.exe.
  // fileName changes only when the configured path names an existing file.
  bool ResolveFile(std::string& fileName) override {
    std::string path;
    CEnvironment::GetProperties().ReadString("Applications", CPath::ExtractFileName(fileName), path);
    if (path.empty() || !CFile::Exists(path)) return false;
    fileName = path;
    return true;
  }
};

struct EnvironmentState {
  TOwned<CIniFileProperties> properties;
  TOwned<CShellServiceListener> listener;
};
EnvironmentState& State() {
  static auto* state = new EnvironmentState;  // lives to the process end
  return *state;
}

// shellFirst is tried first through OsServices; csidl is the fallback passed to CWinShellService.
struct SpecialFolder {
  int shellFirst;  // -1: none
  int csidl;       // -1: none
};
// Special folder types 0 to 19; 11 and 18 are read differently.
constexpr SpecialFolder kSpecialFolders[] = {
    {26, 26}, {35, 35}, {46, -1}, {-1, 23}, {-1, 33}, {-1, 0},  {-1, 6},  {-1, 34}, {-1, 32}, {-1, 26},
    {-1, 5},  {-1, -1}, {-1, 2},  {-1, 23}, {-1, 8},  {-1, 9},  {-1, 11}, {-1, 7},  {-1, -1}, {-1, 21},
};

}  // namespace

std::string CEnvironment::GetExeFileName() { return OsServices().ModuleFileName(); }

std::string CEnvironment::GetAppFolder() { return CPath::AddTrailingDelimiter(CPath::ExtractFilePath(GetExeFileName())); }

std::string CEnvironment::GetSettingsFileName() {
  // For tool.exe this gives _tool.ini in the executable's folder.
  return GetAppFolder() + "_" + CPath::ExtractFileNameWithoutExt(GetExeFileName()) + ".ini";
}

CProperties& CEnvironment::GetProperties() {
  auto& properties = State().properties;
  // Created on first use, so the settings file is located only when it is first asked for.
  if (!properties) properties.reset(CIniFileProperties::CreateInFolder(GetSettingsFileName()));
  return *properties;
}

std::string CEnvironment::GetSpecialFolder(int type) {
  // Types outside 0 to 19 are refused before the table is indexed, which keeps
  // kSpecialFolders[type] in bounds.
  if (type < 0 || type > 19) throw CSystemException(Format(res::SFolderTypeNotSupported, type));
  std::string folder;
  if (type == 11) {
    // If the value cannot be read, folder stays empty and the call returns an empty string,
    // because adding a delimiter to an empty path adds nothing.
    OsServices().ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", folder);
  } else if (type == 18) {
    folder = OsServices().SystemFolder();
  } else {
    const SpecialFolder& f = kSpecialFolders[type];
    // A failed or absent first lookup falls back to csidl. An entry with neither throws, as type 2
    // does when its first lookup fails.
    if (f.shellFirst < 0 || !OsServices().GetFolderPath(f.shellFirst, folder)) {
      if (f.csidl < 0) throw CSystemException(Format(res::SFolderTypeNotSupported, type));
      folder = CWinShellService::GetFolderPath(f.csidl);
    }
  }
  return CPath::AddTrailingDelimiter(folder);
}

void CEnvironment::Initialize() {
  auto& listener = State().listener;
  // Repeated calls keep the existing listener.
  if (!listener) listener.reset(New<CShellServiceListener>());
}

void CEnvironment::Finalize() {
  // The listener is released before the properties it reads in ResolveFile.
  State().listener.reset();
  State().properties.reset();
}

}  // namespace fw7
