/*
 * Holds application-wide state for a desktop program. This covers folder paths derived from the
 * executable's location, the settings file, product information read from the executable's version
 * resource, a help hook, and a shell listener that looks up missing programs in those folders. All
 * lazily made objects live in one VclEnvironmentState that is created on first use and never
 * deleted. GetProperties and GetApplicationInfo build their object on the first call, Initialize
 * creates the listener, and Finalize drops everything, so a later call builds it anew.
 * CApplicationInfo exposes its fields through a published property table.
 */
#include "framework7/rtl/vcl_environment.h"

#include "framework7/rtl/environment.h"
#include "framework7/rtl/file_utils.h"
#include "framework7/rtl/file_version_info.h"
#include "framework7/rtl/shell.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

// CApplicationInfo

CApplicationInfo::CApplicationInfo() : additionalInfo_(New<CStringList>()) {}

CApplicationInfo::~CApplicationInfo() = default;

const TPropertyList& CApplicationInfo::PublishedProperties() {
  using T = CApplicationInfo;
  // Built once on the first call, extending the table of CPersistent.
  static const TPropertyList list = TPropertyTable<T>(CPersistent::PublishedProperties())
                                        .StringField("ProductName", &T::ProductName)
                                        .StringField("ProductVersion", &T::ProductVersion)
                                        .StringField("ProductVersionExt", &T::ProductVersionExt)
                                        .StringField("FileVersion", &T::FileVersion)
                                        .StringField("Copyright", &T::Copyright)
                                        .StringField("ContactEmail", &T::ContactEmail)
                                        .StringField("HomePageCaption", &T::HomePageCaption)
                                        .StringField("HomePage", &T::HomePage)
                                        .StringField("TechSupportUrl", &T::TechSupportUrl)
                                        .StringField("TechSupportPhone", &T::TechSupportPhone)
                                        .Object("AdditionalInfo", &T::AdditionalInfo);
  return list;
}

namespace {

// Resolves a missing program in the program's own folders.
class CShellServiceListener : public CAbstractShellServiceListener {
  FW7_CLASS(CShellServiceListener, CAbstractShellServiceListener)

 public:
  // fileName is passed by reference to FindFile, which tries it as given and then in the
  // application's folders.
  bool ResolveFile(std::string& fileName) override { return CVclEnvironment::FindFile(fileName); }
};

struct VclEnvironmentState {
  TOwned<CIniFileProperties> properties;
  TOwned<CApplicationInfo> applicationInfo;
  TOwned<CShellServiceListener> listener;
  // Only stored, not owned: Finalize just clears it.
  IHelpHandler* helpHandler = nullptr;
};
VclEnvironmentState& State() {
  static auto* state = new VclEnvironmentState;  // lives to the process end
  return *state;
}

}  // namespace

// With the app folder "/opt/Editor/", the data folder is "/opt/Editor/_Files/" and the images are
// under "/opt/Editor/_Files/Images/".
std::string CVclEnvironment::GetDataFolder() { return CEnvironment::GetAppFolder() + "_Files/"; }
std::string CVclEnvironment::GetImagesFolder() { return GetDataFolder() + "Images/"; }
std::string CVclEnvironment::GetTemplatesFolder() { return GetDataFolder() + "Templates/"; }

std::string CVclEnvironment::GetApplicationName() {
  return CPath::ExtractFileNameWithoutExt(CEnvironment::GetExeFileName());
}

std::string CVclEnvironment::GetUserDataFolder() {
  return CEnvironment::GetSpecialFolder(0) + GetApplicationName() + "/";
}

std::string CVclEnvironment::GetUserDocumentsFolder() {
  return CEnvironment::GetSpecialFolder(10) + GetApplicationName() + "/";
}

std::string CVclEnvironment::GetSettingsFileName() {
  const std::string name = GetApplicationName() + ".ini";
  const std::string beside = CEnvironment::GetAppFolder() + name;
  // A settings file beside the executable wins. Otherwise the name points into the user data
  // folder, whether or not the file exists yet: for an executable named Editor, the file is
  // Editor.ini.
  return CFile::Exists(beside) ? beside : GetUserDataFolder() + name;
}

CProperties& CVclEnvironment::GetProperties() {
  auto& properties = State().properties;
  // Created on the first call from the settings file name chosen at that moment. A file appearing
  // later does not switch it until Finalize drops it.
  if (!properties) properties.reset(CIniFileProperties::CreateInFolder(GetSettingsFileName()));
  return *properties;
}

bool CVclEnvironment::FindFile(std::string& fileName) {
  if (CFile::Exists(fileName)) return true;
  // If the name is not found as given, the folders are searched in this order, from the app folder
  // to the user documents folder.
  return CFile::Find(fileName, {CEnvironment::GetAppFolder(), GetDataFolder(), GetImagesFolder(), GetTemplatesFolder(),
                                GetUserDataFolder(), GetUserDocumentsFolder()});
}

std::string CVclEnvironment::GetTitle() {
  const std::string& product = GetApplicationInfo().ProductName;
  // Falls back to the executable's name when the version resource gives no product name.
  return product.empty() ? GetApplicationName() : product;
}

CApplicationInfo& CVclEnvironment::GetApplicationInfo() {
  auto& info = State().applicationInfo;
  // Filled once from the executable's version resource. ProductVersionExt, the contact fields and
  // the home page fields stay empty unless callers set them.
  if (!info) {
    info.reset(New<CApplicationInfo>());
    // The version reader is freed when this block ends; only the copied strings remain.
    TOwned<CFileVersionInfo> version(New<CFileVersionInfo>(CEnvironment::GetExeFileName()));
    info->ProductName = version->ProductName;
    info->ProductVersion = version->ProductVersion()->ToString();
    info->FileVersion = version->FileVersion()->ToString();
    info->Copyright = version->LegalCopyright;
  }
  return *info;
}

void CVclEnvironment::SetHelpHandler(IHelpHandler* handler) { State().helpHandler = handler; }

bool CVclEnvironment::HasHelpHandler() { return State().helpHandler != nullptr; }

void CVclEnvironment::ShowHelp(TComponent* form) {
  // Without a handler, help requests are ignored.
  if (State().helpHandler) State().helpHandler->ShowHelp(form);
}

// The system-information program is a program of this platform: no ".exe".
std::string CVclEnvironment::GetSystemInfoFileName() { return CEnvironment::GetAppFolder() + "Orbalt"; }

bool CVclEnvironment::SystemInfoExists() { return CFile::Exists(GetSystemInfoFileName()); }

bool CVclEnvironment::RunSystemInfo() {
  // The result is whatever the shell service's Succeeded judges from Execute's return value.
  return CShellService::Succeeded(CShellService::Execute(GetSystemInfoFileName(), {}, {}, true));
}

void CVclEnvironment::Initialize() {
  auto& listener = State().listener;
  // Repeat calls keep the existing listener.
  if (!listener) listener.reset(New<CShellServiceListener>());
}

void CVclEnvironment::Finalize() {
  // Clears the help handler first, then frees the listener, the application info and the settings
  // in that order. A later call to any getter rebuilds its object.
  State().helpHandler = nullptr;
  State().listener.reset();
  State().applicationInfo.reset();
  State().properties.reset();
}

}  // namespace fw7
