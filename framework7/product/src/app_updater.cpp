/*
 * Asks an update service object whether a newer version exists at Url and records the updater
 * executable name the object reports. On the user's confirmation, it starts that updater with the
 * location, this program's path, the main form's class name and the restart switch. The main form
 * given to SetMainForm is shared by every KuAppUpdater. The updater asks that form whether it may
 * close, then closes it before starting the updater. IsUpdateAvailable must run before RunUpdater,
 * because only it fills UpdaterExeName.
 */
#include "framework7/product/app_updater.h"

#include "framework7/rtl/platform_rtl.h"
#include "delphi/platform_exceptions.h"
#include "framework7/product/win_vista.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/environment.h"
#include "framework7/rtl/file_utils.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace fw7 {
namespace {
// Shared by all updater instances; null means there is no form to ask or close and no class name
// to pass on.
IUpdaterMainForm* mainForm = nullptr;
}  // namespace

void KuAppUpdater::SetMainForm(IUpdaterMainForm* form) { mainForm = form; }

bool KuAppUpdater::IsUpdateAvailable() {
  // With no Url the service object is never created, so this path cannot throw.
  if (Url.empty()) return false;
  try {
    delphi::TDispatchPtr query = CreateUpdateServiceObject(UpdateServiceProgId);
    const bool available =
        delphi::VariantToBool(query.Call("IsUpdateAvailable", {Url, CEnvironment::GetExeFileName()}));
    // Read only after the query call succeeded; on any failure UpdaterExeName keeps its previous
    // value.
    UpdaterExeName = delphi::VariantToString(query.Get("RumboUpdateExeName"));
    return available;
  } catch (const std::exception& e) {
    // Any failure to create or call the object becomes one Exception whose text is this fixed line
    // followed by the cause.
    throw Exception(std::string("The Update Service is not available.\r\n") + e.what());
  }
}

bool KuAppUpdater::CheckAndAsk() {
  if (!IsUpdateAvailable()) return false;
  if (!CMessageBox::Confirm("There is a newer version of this program available.\rWould you like to update the "
                            "program now?"))
    return false;
  RunUpdater();
  return true;
}

std::string KuAppUpdater::UpdaterParameters(const std::string& url, const std::string& exeName,
                                            const std::string& className, int autoRestart) {
  // Example: url "u", exe "e", no class name and autoRestart 0 give "\"u\" \"e\" /AutoRestart=0".
  std::string parameters =
      win::QuotedCommandLineArgument(url) + " " + win::QuotedCommandLineArgument(exeName);
  if (!className.empty()) parameters += " " + win::QuotedCommandLineArgument(className);
  return parameters + " /AutoRestart=" + std::to_string(autoRestart);
}

void KuAppUpdater::RunUpdater() {
  // Without the updater file nothing happens; the form is neither asked nor closed.
  if (!CFile::Exists(UpdaterExeName)) return;
  std::string className;
  if (mainForm != nullptr) {
    // A refused close stops here and the program keeps running, yet CheckAndAsk has already
    // decided to return true.
    if (!mainForm->CloseQuery()) return;
    className = mainForm->ClassName();
    mainForm->Close();
  }
  const std::string parameters =
      UpdaterParameters(Url, CEnvironment::GetExeFileName(), className, AutoRestartApp);
  win::ShellExecuteA(nullptr, "open", UpdaterExeName.c_str(), parameters.c_str(), nullptr, win::SW_SHOWNORMAL);
}

}  // namespace fw7
