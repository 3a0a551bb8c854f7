// Sparlo [/hide | /autostart | /dialog | /uninstall]: the configuration
// program. Only the first argument counts, compared exactly.
#include <QApplication>
#include <exception>
#include <filesystem>
#include <string>

#include "config_program.h"
#include "framework_dialogs.h"
#include "framework7/product/tarvo_utils.h"
#include "main_form.h"
#include "platform/dynlib.h"
#include "platform/handle.h"
#include "platform/session_environment.h"
#include "platform/system.h"
#include "program_start.h"
#include "start_mode.h"
#include "system_printers.h"
#include "vcl/application.h"

using namespace sparlo_config;

namespace {

std::string ExecutablePath() {
  char path[4096] = {};
  win::GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

int Run(int argc, char** argv, TConfigProgram& program) {
  const TStartMode mode = StartModeOf(argc, argv);
  FormProgramFiles(ExecutablePath(), mode, program.Names, program.Files);
  const Log log = [&program](const std::string& line) { program.Log(line); };
  RefreshShippedCopies(program.Files, program.Names.Product, log);
  // "/uninstall" only asks a running instance to end: it needs no display.
  if (mode != TStartMode::Uninstall && !vcl::HasDisplay("Sparlo")) {
    program.Log("No display: Sparlo ends at once; print jobs use the stored settings.");
    return vcl::kNoDisplayExitCode;
  }
  if (mode == TStartMode::Dialog) {
    std::error_code error;
    if (!std::filesystem::exists(program.Files.DatabaseFile, error)) RunDatabaseSetup(program.Files.ProgramFolder);
    SelectTargetPrinter(program.Store(), program.Models, program.Names.Product);
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(fw7::pelnor::FullProductName));
    vcl::TApplication application;
    TFrameworkDialogs dialogs;
    TPelnorConfigMainForm form(program);
    form.RunDialog();
    return 0;
  }
  RunDatabaseSetup(program.Files.ProgramFolder);
  win::HANDLE mutex = ClaimSingleInstance(mode, log);
  if (mutex == nullptr) return 0;
  // Print jobs the print service starts for this user show their per-job
  // dialog on this desktop while the program runs.
  platform::SessionEnvironmentKeeper session;
  SelectTargetPrinter(program.Store(), program.Models, program.Names.Product);
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(fw7::pelnor::FullProductName));
  QApplication::setQuitOnLastWindowClosed(false);
  vcl::TApplication application;
  TFrameworkDialogs dialogs;
  // Only an administrator may change what starts with the system.
  if (mode == TStartMode::Autostart && win::IsUserAnAdmin())
    fw7::CTarvoUtils::AddAutoRun(program.Names.Product, program.Files.ExePath, false, "/hide");
  int result = 0;
  {
    TPelnorConfigMainForm form(program);
    if (!program.Files.StartedHidden) form.show();
    result = application.Run();
  }
  win::CloseHandle(mutex);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  TConfigProgram program;
  try {
    return Run(argc, argv, program);
  } catch (const std::exception& e) {
    program.Log(std::string("Sparlo ended by an error: ") + e.what());
  } catch (...) {
    program.Log("Sparlo ended by an unknown error.");
  }
  return 2;
}
