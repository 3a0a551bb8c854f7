// The update client: asks the update program's COM query object whether a
// newer release of this program exists, asks the user, closes the main form
// and starts the update program with the location, this program, the main
// form's class and the auto-restart switch.
#pragma once
#include <string>

#include "framework7/rtl/classes.h"

namespace fw7 {

// What the updater needs of the application's main form.
class IUpdaterMainForm {
 public:
  virtual bool CloseQuery() = 0;  // may the form close?
  virtual std::string ClassName() const = 0;
  virtual void Close() = 0;

 protected:
  ~IUpdaterMainForm() = default;
};

class KuAppUpdater : public CComponent {
  FW7_COMPONENT_CLASS(KuAppUpdater, CComponent)

 public:
  static constexpr const char* UpdateServiceProgId = "RumboUpdate.Query";

  explicit KuAppUpdater(TComponent* owner) : CComponent(owner) {}

  std::string Url;         // the update location; empty: no update check
  int AutoRestartApp = 1;  // passed on as /AutoRestart=
  std::string UpdaterExeName;

  // Raises Exception "The Update Service is not available.\r\n" + the cause.
  bool IsUpdateAvailable();
  // Yes: RunUpdater and true.
  bool CheckAndAsk();
  void RunUpdater();

  // The application's main form, when it has one (not owned).
  static void SetMainForm(IUpdaterMainForm* form);

  // The updater's parameters: "Url" "exe" ["class"] /AutoRestart=n, each
  // text quoted by Windows' rules so the updater reads them back exactly.
  static std::string UpdaterParameters(const std::string& url, const std::string& exeName,
                                       const std::string& className, int autoRestart);
};

}  // namespace fw7
