// The desktop program's folders, settings file, title and application
// information, file lookup and help hook.
#pragma once
#include <string>

#include "framework7/rtl/classes.h"
#include "framework7/rtl/properties.h"
#include "framework7/rtl/string_list.h"

namespace fw7 {

class CApplicationInfo : public CPersistent {
  FW7_CLASS(CApplicationInfo, CPersistent)

 public:
  CApplicationInfo();
  ~CApplicationInfo() override;
  static const TPropertyList& PublishedProperties();

  std::string ProductName, ProductVersion, ProductVersionExt, FileVersion, Copyright, ContactEmail, HomePageCaption,
      HomePage, TechSupportUrl, TechSupportPhone;
  CStringList* AdditionalInfo() const { return additionalInfo_.get(); }

 private:
  TOwned<CStringList> additionalInfo_;
};

// Shows help for a form (a component of the widget layer).
class IHelpHandler {
 public:
  virtual void ShowHelp(TComponent* form) = 0;

 protected:
  ~IHelpHandler() = default;
};

class CVclEnvironment {
 public:
  static std::string GetDataFolder();
  static std::string GetImagesFolder();
  static std::string GetTemplatesFolder();
  static std::string GetApplicationName();
  static std::string GetUserDataFolder();
  static std::string GetUserDocumentsFolder();
  // "<program>.ini" in the application folder when it exists there, else in
  // the user data folder.
  static std::string GetSettingsFileName();
  static CProperties& GetProperties();
  // True when fileName exists or is found in the program's folders (it then
  // becomes the full path).
  static bool FindFile(std::string& fileName);
  static std::string GetTitle();
  static CApplicationInfo& GetApplicationInfo();

  static void SetHelpHandler(IHelpHandler* handler);
  // Without a handler help shows nothing, and forms offer no Help button.
  static bool HasHelpHandler();
  static void ShowHelp(TComponent* form);

  static std::string GetSystemInfoFileName();
  static bool SystemInfoExists();
  static bool RunSystemInfo();

  static void Initialize();
  static void Finalize();
};

}  // namespace fw7
