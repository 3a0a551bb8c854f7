// RumboUpdate: with an update location and a program path, updates that
// program in the framework's progress dialog (without a display, the same
// work without windows); with -Embedding, serves the query object to one
// client (with a display through its message loop); with /regserver or /unregserver, writes or removes its
// registration. Exit code 0 when done (or nothing was offered), 1 when the
// update failed.
#include <QApplication>
#include <exception>
#include <string>
#include <vector>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "framework6/rtl/command_line.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/init.h"
#include "framework6/vcl/init_dialogs.h"
#include "framework6/vcl/vcl_utils.h"
#include "framework6/rtl/logger.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/version.h"
#include "platform/dynlib.h"
#include "platform/web/http.h"
#include "updater/app_updater.h"
#include "updater/html_viewer.h"
#include "updater/init_web.h"
#include "updater/query_server.h"
#include "updater/updater_command_line.h"
#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/message_loop_server.h"

namespace {

std::string OwnPath() {
  char path[4096] = {};
  const win::DWORD length = win::GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length < sizeof path ? length : 0);
}

// The progress lines are written only when the program's settings switch
// logging on ("Log" of "Settings"); errors always are, so a failed update can
// be told apart from one that never ran.
bool logging = false;

void LogLine(const std::string& text) {
  if (!logging) return;
  if (auto* log = fw6::CSystem::EventLog()) log->Write(text, fw6::etPlain, 0, "RumboUpdate");
}

// The update in the progress dialog captioned "Update " and the product
// name; a failed download's HTTP reply is shown in the HTML viewer. The
// dialog runs the update when it shows and processes messages while the
// update waits, so its Cancel stops the update.
void RunInProgressDialog(rumbo::CRumboAppUpdater& updater, int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  vcl::SetFormFont();
  vcl::TApplication application;
  updater.OnShowHtml = [](const std::string& html) { fw6::CDialogs::ShowHTML(html); };
  updater.OnWait = [] { QCoreApplication::processEvents(); };
  fw6::CDialogs::Execute(&updater,
                         "Update " + fw6::CSystem::FileService()->ApplicationVersionInfo()->ProductName);
  rumbo::FinalizeWeb();
}

// The query server with a display: the title "Software Update Service", the
// empty hidden main form, and the message loop that serves the client's
// calls one at a time, so that a failed check's HTTP error reply is shown in
// the HTML viewer as in the update itself.
int ServeInMessageLoop(int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  vcl::SetFormFont();
  vcl::TApplication application;
  fw6::CVcl::SetApplicationTitle("Software Update Service");
  vcl::TForm mainForm("TRumboUpdateForm", "RumboUpdate");
  const int exitCode = vcl::ServeOnMessageLoop([](const vcl::TCallRunner& runCall) {
    return rumbo::ServeQueries(
        OwnPath(), [](const std::string& html) { fw6::CDialogs::ShowHTML(html); }, runCall);
  });
  rumbo::FinalizeWeb();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  fw6::CFrameworkSession session;
  fw6::CDialogsSession dialogs;
  rumbo::InitWeb();
  try {
    // The log lives in the update program's folder under the common data folder.
    auto* files = fw6::CSystem::FileService();
    fw6::CFileEventLog::SetLogFileName(files->ForceFolder(files->GetCommonDataFolder() + "RumboUpdate/") +
                                       "RumboUpdate.log");
    logging = fw6::CSystem::Properties()->ReadBool("Settings", "Log", false);
    const rumbo::UpdaterCommandLine line = rumbo::ParseUpdaterCommandLine(arguments);
    LogLine("Init");
    // A location's password stays out of the log, as on the download lines.
    fw6::CCommandLine::TParams params = fw6::CCommandLine::Params();
    for (std::size_t i = 1; i < params.size(); ++i) params[i] = web::RedactedLocation(params[i]);
    LogLine("Args: " + fw6::CCommandLine::ArgumentsText(params));
    int exitCode = 0;
    switch (line.mode) {
      case rumbo::UpdaterCommandLine::Mode::Register: rumbo::RegisterQueryServer(OwnPath()); break;
      case rumbo::UpdaterCommandLine::Mode::Unregister: rumbo::UnregisterQueryServer(OwnPath()); break;
      case rumbo::UpdaterCommandLine::Mode::Embedding:
        exitCode = vcl::DisplayAvailable() ? ServeInMessageLoop(argc, argv) : rumbo::ServeQueries(OwnPath());
        break;
      case rumbo::UpdaterCommandLine::Mode::Nothing: break;
      case rumbo::UpdaterCommandLine::Mode::Update: {
        fw6::TOwned<rumbo::CRumboAppUpdater> updater(fw6::New<rumbo::CRumboAppUpdater>(nullptr));
        updater->Location = line.location;
        updater->SetAppExeName(line.program);
        updater->WindowClass = line.windowClass;
        updater->AutoRestart = line.autoRestart;
        updater->OnLog = LogLine;
        if (vcl::DisplayAvailable()) {
          RunInProgressDialog(*updater, argc, argv);
        } else {
          try {
            updater->Execute();
          } catch (const delphi::EAbort&) {
            // Nothing offered ends silently; a failed step notified its error.
          }
        }
        exitCode = updater->ErrorCount() > 0 || updater->State() == fw6::esFinishedWithErrors ? 1 : 0;
        break;
      }
    }
    LogLine("Exit");
    LogLine("------------");
    return exitCode;
  } catch (const std::exception& error) {
    if (auto* log = fw6::CSystem::EventLog())
      log->Write(error.what(), fw6::etError, -1, "RumboUpdate");
    return 1;
  }
}
