// The file service (units KuSystem and KuWinSystem): the program's own files
// and folders, its version resource, the shared and per-user data folders,
// temporary files, folder creation, copies and the guard against writing
// into the Windows folder. Every folder it returns ends with one separator.
#pragma once
#include <string>
#include <vector>

#include "framework6/rtl/object.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/version.h"

namespace fw6 {

class CAbstractFileService : public CComponent {
  DELPHI_COMPONENT_CLASS(CAbstractFileService, CComponent)

 public:
  explicit CAbstractFileService(TComponent* owner);
  ~CAbstractFileService() override;

  char PathSeparator = '/';

  virtual std::string DefaultCommonAppDataFolder();
  virtual std::string DefaultCommonDataFolder();
  virtual std::string DefaultUserAppDataFolder();
  virtual std::string DefaultUserDataFolder();
  virtual void CopyFile(const std::string& source, const std::string& target, bool overwrite);
  virtual void CheckWritablePath(const std::string& path);
  virtual void ReadVersionInfo(const std::string& fileName, CVersionInfo& info);
  virtual std::string TempFolder();
  virtual int NewTempFileName();
  virtual void DeleteTempFile(const std::string& name);
  virtual bool DirectoryExists(const std::string& path);
  // Creates each missing folder of the path; CIOException "Could not create directory '%s'".
  virtual void ForceDirectories(const std::string& path);
  virtual std::string ModuleFileName();

  // Folder + separator + name; no separator after an empty folder or one
  // that already ends with "\", "/" or the service's separator.
  std::string JoinPath(const std::string& folder, const std::string& name) const;
  std::string IncludeTrailingSeparator(const std::string& folder) const { return JoinPath(folder, {}); }
  std::string ForceFolder(const std::string& folder);

  std::string GetApplicationName();
  std::string GetApplicationFolder();
  std::string ModuleFolder();
  CVersionInfo* ApplicationVersionInfo();
  CVersionInfo* ModuleVersionInfo();
  std::string ModuleIniFileName();
  std::string AppIniFileName();
  std::string BaseFolder() { return GetApplicationFolder(); }
  std::string FilesFolder();
  std::string ImagesFolder();
  std::string TemplatesFolder();
  std::string GetCommonDataFolder() { return IncludeTrailingSeparator(DefaultCommonDataFolder()); }
  std::string CommonAppDataFolder() { return IncludeTrailingSeparator(DefaultCommonAppDataFolder()); }
  std::string UserAppDataFolder() { return IncludeTrailingSeparator(DefaultUserAppDataFolder()); }
  std::string UserDataFolder() { return IncludeTrailingSeparator(DefaultUserDataFolder()); }

  // Keeps letters, digits, blank, "-", "." and "_", then blanks become "_".
  static std::string NormalizeFileName(const std::string& text);
  static bool IsValidFileName(const std::string& name);
  bool IsFileLocked(const std::string& fileName);
  // The file as named, else a bare name in the program's folders (never the
  // current folder); Name becomes the full path found.
  bool FindFile(std::string& name);
  // A name with a folder part: whether it exists. A bare name: the first of
  // the folders, in order, that holds it; name becomes that path. A bare name
  // is never taken from the current folder, where anyone could plant it.
  bool FindFileInFolders(std::string& name, const std::vector<std::string>& folders);
  // The text's lines written as a text file with CR LF ends (created or replaced).
  void SaveTextToFile(const std::string& fileName, const std::string& text);
  // The file begins with the signature's bytes.
  bool ValidateFileSignature(const std::string& fileName, const std::string& signature);
  std::string RegistryRoot();

 protected:
  // A folder below the base folder named by a "System" setting.
  std::string SettingFolder(const std::string& key, const std::string& defaultValue);

 private:
  TOwned<CVersionInfo> applicationVersion_;
  TOwned<CVersionInfo> moduleVersion_;
};

class CWinFileService : public CAbstractFileService {
  DELPHI_COMPONENT_CLASS(CWinFileService, CAbstractFileService)

 public:
  using CAbstractFileService::CAbstractFileService;
  ~CWinFileService() override;
  void BeforeDestruction() override;

  std::string DefaultCommonAppDataFolder() override;
  std::string DefaultCommonDataFolder() override;
  std::string DefaultUserAppDataFolder() override;
  std::string DefaultUserDataFolder() override;
  // CIOException "Cannot copy file '%s'" with the target.
  void CopyFile(const std::string& source, const std::string& target, bool overwrite) override;
  // Above 260 characters, or inside the Windows folder: CIOException.
  void CheckWritablePath(const std::string& path) override;
  void ReadVersionInfo(const std::string& fileName, CVersionInfo& info) override;
  std::string TempFolder() override;
  // A new file "$….tmp" in the temporary folder; its index in the list of
  // temporary files (the name is empty when it could not be made).
  int NewTempFileName() override;
  void DeleteTempFile(const std::string& name) override;
  bool DirectoryExists(const std::string& path) override;
  void ForceDirectories(const std::string& path) override;
  std::string ModuleFileName() override;

  // The temporary file of an index.
  std::string TempFileName(int index) const { return tempFiles_ ? tempFiles_->Get(index) : std::string(); }
  // Splits into lines and writes them with CR LF ends (created or replaced).
  static void WriteTextFile(const std::string& fileName, const std::string& text);

 private:
  TOwned<CStringList> tempFiles_;
};

// CombinePath and IncludeTrailingSeparator of the file service.
std::string CombinePath(const std::string& folder, const std::string& name);
std::string IncludeTrailingSeparator(const std::string& folder);

}  // namespace fw6
