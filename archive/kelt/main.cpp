// Kelt: packs a folder into an update archive, or with "-x" unpacks one.
// With a display the work runs in the framework's progress dialog (the
// current file, the count, Cancel); without one, status lines go to
// standard output and a failure is shown in a message box. Exit codes: 0
// done, 1 usage, 2 failed or refused, 3 aborted (Cancel, SIGINT or SIGTERM).
#include <QApplication>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "archive/kelt_command_line.h"
#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/init.h"
#include "framework6/vcl/init_dialogs.h"
#include "platform/dynlib.h"
#include "platform/msgbox.h"
#include "vcl/application.h"

namespace {

// Set by SIGINT or SIGTERM; the running engine is aborted at its next
// notification, on its own thread.
volatile std::sig_atomic_t abortRequested = 0;

extern "C" void RequestAbort(int) { abortRequested = 1; }

std::string ToolFolder() {
  char path[4096] = {};
  const win::DWORD length = win::GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string file(path, length < sizeof path ? length : 0);
  return file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/'));
}

template <class Engine>
fw6::CExecutableComponent* MakeEngine(const rumbo::KeltCommandLine& line) {
  auto* engine = fw6::New<Engine>(nullptr);
  engine->Archive.Folder = line.folder;
  engine->Archive.FileName = line.archive;
  engine->ToolFolder = ToolFolder();
  return engine;
}

}  // namespace

int main(int argc, char** argv) {
  const rumbo::KeltCommandLine line = rumbo::ParseKeltCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.mode == rumbo::KeltCommandLine::Mode::Usage) {
    win::MessageBoxA(nullptr, rumbo::kKeltUsageText, "Kelt", win::MB_OK | win::MB_ICONERROR);
    return rumbo::kKeltUsage;
  }
  fw6::CFrameworkSession session;
  fw6::CDialogsSession dialogs;
  fw6::TOwned<fw6::CExecutableComponent> job(line.mode == rumbo::KeltCommandLine::Mode::Pack
                                                 ? MakeEngine<rumbo::CKeltMaker>(line)
                                                 : MakeEngine<rumbo::CKeltExtracter>(line));
  // With a display the run shares its thread with the dialog: between files
  // the dialog gets its events (at most every 50 ms), so it shows the
  // current file and its Cancel takes effect.
  bool withDialog = false;
  auto lastEvents = std::chrono::steady_clock::now();
  const auto notified = [&] {
    if (abortRequested && !job->IsAborted()) job->Abort();
    if (!withDialog || std::chrono::steady_clock::now() - lastEvents < std::chrono::milliseconds(50)) return;
    QCoreApplication::processEvents();
    lastEvents = std::chrono::steady_clock::now();
  };
  job->OnStatus = [&](fw6::CExecutableComponent*, const std::string& text) {
    std::printf("%s\n", text.c_str());
    notified();
  };
  job->OnProgress = [&](fw6::CExecutableComponent*, std::int32_t, std::int32_t) { notified(); };
  std::signal(SIGINT, RequestAbort);
  std::signal(SIGTERM, RequestAbort);
  if (vcl::DisplayAvailable()) {
    // The dialog shows a failure itself; the run's state tells how it ended.
    QApplication qtApplication(argc, argv);
    vcl::SetFormFont();
    vcl::TApplication application;
    withDialog = true;
    fw6::CDialogs::Execute(job.get());
    return job->IsDone() ? rumbo::kKeltDone : job->IsAborted() ? rumbo::kKeltAborted : rumbo::kKeltFailed;
  }
  try {
    job->Execute();
  } catch (const std::exception& error) {
    win::MessageBoxA(nullptr, error.what(), "Kelt", win::MB_OK | win::MB_ICONERROR);
    return rumbo::kKeltFailed;
  }
  return job->IsAborted() ? rumbo::kKeltAborted : rumbo::kKeltDone;
}
