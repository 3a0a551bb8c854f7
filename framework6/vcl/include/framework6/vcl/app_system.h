// The application system (unit KuAppSystem): the facts about the running
// application, its folders and settings file (CAppContext), and the static
// facade that hands out the context, the application settings store and the
// help manager (CAppSystem).
#pragma once
#include <functional>
#include <string>

#include "framework6/rtl/object.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/version.h"

namespace fw6 {

class CAbstractHelpManager;

class CAppContext : public CComponent {
  DELPHI_COMPONENT_CLASS(CAppContext, CComponent)

 public:
  // Reads the version record of the program once.
  explicit CAppContext(TComponent* owner);
  ~CAppContext() override;

  std::string ProductName;
  std::string Title() const { return title_.empty() ? ProductName : title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  CLongVersion* ProductVersion() const { return productVersion_.get(); }
  CLongVersion* FileVersion() const { return fileVersion_.get(); }
  std::string VersionNote;
  std::string CompanyName;
  std::string Copyright;
  std::string Email;
  std::string HomePage;
  std::string SupportUrl;
  std::string WebSiteName() const { return webSiteName_.empty() ? HomePage : webSiteName_; }
  void SetWebSiteName(const std::string& name) { webSiteName_ = name; }
  TStrings* ProductInfo() const { return productInfo_.get(); }
  std::function<void(TObject* sender, void* data)> OnShowAbout;

  // The sub-folder names below the file service's four base folders; an
  // empty one reads as the application name.
  std::string CommonAppDataSubFolder, CommonDataSubFolder, UserAppDataSubFolder, UserDataSubFolder;
  std::string SubFolder(const std::string& name) const;
  std::string UserAppDataFolderOverride;

  // The settings file: the one set, else the program's path with ".ini"
  // when that file exists, else that name in UserAppDataFolder (created).
  std::string IniFileName();
  void SetIniFileName(const std::string& fileName) { iniFileName_ = fileName; }
  // The help file: the one set when it exists, else the program's path with
  // ".chm" when that exists, else with ".hlp".
  std::string HelpFileName();
  void SetHelpFileName(const std::string& fileName) { helpFileName_ = fileName; }

  // The program's path and name without extension (tests point them at a
  // folder of their own).
  const std::string& ExeName() const { return exeName_; }
  void SetExeName(const std::string& exeName) { exeName_ = exeName; }
  std::string ApplicationName() const;

  // Each with one trailing separator, created when missing.
  std::string CommonAppDataFolder();
  std::string CommonDataFolder();
  std::string UserDataFolder();
  virtual std::string UserAppDataFolder();
  // The base folder + name, else UserAppDataFolder + name.
  std::string AppSubFolder(const std::string& name);
  // An existing file stays (made absolute); a bare name is looked for in the
  // current folder, UserDataFolder, UserAppDataFolder, then the file service's FindFile.
  bool FindDataFile(std::string& fileName);
  void ShowAbout(void* data);
  void OpenHomePage();
  void GetLocales(TStrings& list);

  // Objects freed with the context, last first.
  void AddOwnedObject(TObject* obj);

 private:
  std::string title_;
  std::string webSiteName_;
  std::string iniFileName_;
  std::string helpFileName_;
  std::string exeName_;
  TOwned<CLongVersion> productVersion_;
  TOwned<CLongVersion> fileVersion_;
  TOwned<TStringList> productInfo_;
  std::vector<TObject*> ownedObjects_;
};

class CAppSystem {
 public:
  // Created on the first call, a singleton of the object manager.
  static CAppContext* AppContext();
  // A CIniFileProperties on AppContext's settings file.
  static IPtr<IProperties> Properties();
  // The installed help manager, else the default CWinHelpManager.
  static CAbstractHelpManager* HelpManager();
  // Installs manager (null removes it); the one in effect before (may be null).
  static CAbstractHelpManager* SetHelpManager(CAbstractHelpManager* manager);
  // The system-information program beside the program.
  static std::string SystemInfoFileName();
  static bool SystemInfoExists();
  static bool RunSystemInfo();
  // Forgets the process-wide objects (the object manager has freed them).
  static void Reset();
};

}  // namespace fw6
