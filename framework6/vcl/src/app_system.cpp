/*
 * Keeps process-wide application objects as singletons in the object manager, made on first use.
 * CAppContext reads the product identity from the module's version info and works out the names of
 * the ini file, help file and data folders, preferring files beside the executable and then
 * per-user folders. CAppSystem hands out the context, the ini-file properties built on the
 * context's ini name, and the help manager; a manager installed with SetHelpManager wins over the
 * WinHelp singleton until Reset clears it. It also finds and starts the system-information program
 * beside the executable.
 */
#include "framework6/vcl/app_system.h"

#include "delphi/file_names.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/locales.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/shell_service.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/help_managers.h"
#include "platform/file.h"
#include "platform/system.h"

namespace fw6 {
namespace {

// True only for an existing entry that is not a directory; a failed query returns
// INVALID_FILE_ATTRIBUTES.
bool FileExists(const std::string& name) {
  const win::DWORD a = win::GetFileAttributesA(name.c_str());
  return a != win::INVALID_FILE_ATTRIBUTES && !(a & win::FILE_ATTRIBUTE_DIRECTORY);
}

// GetCurrentDirectoryA returns 0 on failure, or the size it needs when the buffer is too small, so
// both cases yield "".
std::string CurrentFolder() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::DWORD n = win::GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The process-wide objects live in the object manager under
// "CAppSystem.<class name>"; the installed help manager is its installer's.
std::string SingletonKey(const TClass& cls) { return std::string("CAppSystem.") + cls.Name(); }

// Null when nothing is registered under the key or the object has another type (dynamic_cast).
template <class T>
T* FindSingleton() {
  return dynamic_cast<T*>(CSystem::ObjectManager()->FindSingleton(SingletonKey(T::ClassType())));
}

// Made and registered on first use; the object manager frees it at shutdown.
template <class T, class... A>
T* FindOrCreateSingleton(A&&... args) {
  // When the object already exists, the arguments are ignored; for example, Properties' file name
  // counts only on the first call.
  if (T* found = FindSingleton<T>()) return found;
  T* obj = New<T>(std::forward<A>(args)...);
  // A negative result means registration was refused, so the new object is freed and the caller
  // gets an exception instead.
  if (CSystem::ObjectManager()->RegisterSingleton(SingletonKey(T::ClassType()), obj) < 0) {
    Free(obj);
    throw CRuntimeException("The object manager is closing.");
  }
  return obj;
}

// Kept outside the object manager, so it is neither looked up nor registered with the singletons;
// only SetHelpManager and Reset change it.
CAbstractHelpManager*& InstalledHelpManager() {
  static CAbstractHelpManager* manager = nullptr;
  return manager;
}

CAbstractFileService& Files() { return *CSystem::FileService(); }

}  // namespace

// CAppContext

CAppContext::CAppContext(TComponent* owner)
    : CComponent(owner),
      productVersion_(New<CLongVersion>()),
      fileVersion_(New<CLongVersion>()),
      productInfo_(New<TStringList>()) {
  exeName_ = Files().ModuleFileName();
  const CVersionInfo& info = *Files().ApplicationVersionInfo();
  ProductName = info.ProductName;
  CompanyName = info.CompanyName;
  Copyright = info.LegalCopyright;
  productVersion_->Assign(info.ProductVersion());
  fileVersion_->Assign(info.FileVersion());
}

// Frees the newest object first; each is popped before Free, so the list never holds an object
// that is being freed.
CAppContext::~CAppContext() {
  while (!ownedObjects_.empty()) {
    TObject* last = ownedObjects_.back();
    ownedObjects_.pop_back();
    Free(last);
  }
}

void CAppContext::AddOwnedObject(TObject* obj) { ownedObjects_.push_back(obj); }

std::string CAppContext::ApplicationName() const {
  const std::string name = delphi::ExtractFileName(exeName_);
  // Strips the extension after the last dot, so "app.tool.exe" becomes "app.tool"; a name without
  // a dot is returned unchanged.
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CAppContext::SubFolder(const std::string& name) const { return name.empty() ? ApplicationName() : name; }

// An explicit name wins, then an existing ini beside the executable. Otherwise the same file name
// goes in the user app-data folder, e.g. Tool.exe gives Tool.ini there.
std::string CAppContext::IniFileName() {
  if (!iniFileName_.empty()) return iniFileName_;
  const std::string beside = delphi::ChangeFileExt(exeName_, ".ini");
  if (FileExists(beside)) return beside;
  return UserAppDataFolder() + delphi::ExtractFileName(beside);
}

std::string CAppContext::HelpFileName() {
  // A set help name counts only if the file exists. Otherwise the .chm beside the executable is
  // used, and failing that the .hlp name, which is returned even when no such file exists.
  if (!helpFileName_.empty() && FileExists(helpFileName_)) return helpFileName_;
  const std::string chm = delphi::ChangeFileExt(exeName_, ".chm");
  return FileExists(chm) ? chm : delphi::ChangeFileExt(exeName_, ".hlp");
}

// Each folder getter joins the file service's default folder with the configured subfolder, or
// with the application name when that subfolder is empty.
std::string CAppContext::CommonAppDataFolder() {
  return Files().ForceFolder(Files().JoinPath(Files().DefaultCommonAppDataFolder(), SubFolder(CommonAppDataSubFolder)));
}

std::string CAppContext::CommonDataFolder() {
  return Files().ForceFolder(Files().JoinPath(Files().DefaultCommonDataFolder(), SubFolder(CommonDataSubFolder)));
}

std::string CAppContext::UserDataFolder() {
  return Files().ForceFolder(Files().JoinPath(Files().DefaultUserDataFolder(), SubFolder(UserDataSubFolder)));
}

std::string CAppContext::UserAppDataFolder() {
  // An override is returned as given, with only a trailing separator added.
  if (!UserAppDataFolderOverride.empty()) return Files().IncludeTrailingSeparator(UserAppDataFolderOverride);
  return Files().ForceFolder(Files().JoinPath(Files().DefaultUserAppDataFolder(), SubFolder(UserAppDataSubFolder)));
}

std::string CAppContext::AppSubFolder(const std::string& name) {
  // Uses the named folder under the base folder when it exists, and otherwise the one under the
  // user app-data folder.
  const std::string folder = Files().JoinPath(Files().BaseFolder(), name);
  if (Files().DirectoryExists(folder)) return Files().IncludeTrailingSeparator(folder);
  return Files().IncludeTrailingSeparator(UserAppDataFolder() + name);
}

bool CAppContext::FindDataFile(std::string& fileName) {
  if (FileExists(fileName)) {
    // An existing bare name is made absolute against the current folder.
    if (fileName.find_first_of("/\\") == std::string::npos) fileName = Files().JoinPath(CurrentFolder(), fileName);
    return true;
  }
  // A name that contains a path but does not exist is not searched for further.
  if (fileName.find_first_of("/\\") != std::string::npos) return false;
  // Tries the current, user-data and user app-data folders in that order; the first hit replaces
  // fileName.
  for (const std::string& folder : {CurrentFolder(), UserDataFolder(), UserAppDataFolder()}) {
    const std::string candidate = Files().JoinPath(folder, fileName);
    if (FileExists(candidate)) {
      fileName = candidate;
      return true;
    }
  }
  // Falls back on the file service's own search.
  return Files().FindFile(fileName);
}

void CAppContext::ShowAbout(void* data) {
  // A set handler replaces the standard About dialog completely.
  if (OnShowAbout)
    OnShowAbout(this, data);
  else
    CDialogs::About();
}

void CAppContext::OpenHomePage() {
  if (!HomePage.empty()) CSystem::ShellService()->OpenDocument(HomePage, "", false);
}

void CAppContext::GetLocales(TStrings& list) { CSystem::LocaleDatabase()->GetLocales(list); }

// CAppSystem

CAppContext* CAppSystem::AppContext() { return FindOrCreateSingleton<CAppContext>(nullptr); }

// The first call fixes the ini file; later calls return the same object whatever IniFileName gives
// by then.
IPtr<IProperties> CAppSystem::Properties() {
  if (auto* properties = FindSingleton<CIniFileProperties>()) return IPtr<IProperties>(properties);
  const std::string fileName = AppContext()->IniFileName();
  return IPtr<IProperties>(FindOrCreateSingleton<CIniFileProperties>(fileName));
}

CAbstractHelpManager* CAppSystem::HelpManager() {
  // The WinHelp singleton is created only while no manager is installed.
  if (InstalledHelpManager()) return InstalledHelpManager();
  return FindOrCreateSingleton<CWinHelpManager>(nullptr);
}

CAbstractHelpManager* CAppSystem::SetHelpManager(CAbstractHelpManager* manager) {
  // Returns what HelpManager would return, but without creating the WinHelp singleton, so it is
  // null when neither exists. Passing nullptr brings back the WinHelp manager.
  CAbstractHelpManager* previous = InstalledHelpManager() ? InstalledHelpManager() : FindSingleton<CWinHelpManager>();
  InstalledHelpManager() = manager;
  return previous;
}

std::string CAppSystem::SystemInfoFileName() { return delphi::ExtractFilePath(AppContext()->ExeName()) + "Orbalt.exe"; }

bool CAppSystem::SystemInfoExists() {
  // "Orbalt.exe" is the program Orbalt here.
  const std::string name = SystemInfoFileName();
  // A copy of the program without the extension also counts.
  return FileExists(name) || FileExists(delphi::ChangeFileExt(name, ""));
}

bool CAppSystem::RunSystemInfo() {
  CAbstractShellService* shell = CSystem::ShellService();
  // The result is the shell service's own judgement of the ShellExecute return value.
  return shell->Succeeded(shell->ShellExecute(SystemInfoFileName(), "", false, "open"));
}

void CAppSystem::Reset() {
  // Drops the installed manager, returning to the WinHelp one, and clears the application help
  // file name.
  InstalledHelpManager() = nullptr;
  CWinHelpManager::SetApplicationHelpFile("");
}

}  // namespace fw6
