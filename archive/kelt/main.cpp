// Kelt: packs a folder into an update archive, or with "-x" unpacks one.
// Status lines go to standard output (the console's progress dialog); a
// failure is shown in a message box. Exit codes: 0 done, 1 usage, 2 failed
// or refused, 3 aborted (SIGINT or SIGTERM).
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "archive/kelt_command_line.h"
#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "platform/dynlib.h"
#include "platform/msgbox.h"

namespace {

rumbo::CArchiveComponent* running = nullptr;

extern "C" void AbortRunning(int) {
  if (running) running->Abort();
}

std::string ToolFolder() {
  char path[4096] = {};
  const win::DWORD length = win::GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string file(path, length < sizeof path ? length : 0);
  return file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/'));
}

}  // namespace

int main(int argc, char** argv) {
  const rumbo::KeltCommandLine line = rumbo::ParseKeltCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.mode == rumbo::KeltCommandLine::Mode::Usage) {
    win::MessageBoxA(nullptr, rumbo::kKeltUsageText, "Kelt", win::MB_OK | win::MB_ICONERROR);
    return rumbo::kKeltUsage;
  }
  std::unique_ptr<rumbo::CArchiveComponent> job;
  if (line.mode == rumbo::KeltCommandLine::Mode::Pack) {
    auto maker = std::make_unique<rumbo::CKeltMaker>();
    maker->Archive.Folder = line.folder;
    maker->Archive.FileName = line.archive;
    maker->ToolFolder = ToolFolder();
    job = std::move(maker);
  } else {
    auto extracter = std::make_unique<rumbo::CKeltExtracter>();
    extracter->Archive.Folder = line.folder;
    extracter->Archive.FileName = line.archive;
    extracter->ToolFolder = ToolFolder();
    job = std::move(extracter);
  }
  job->OnStatus = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
  running = job.get();
  std::signal(SIGINT, AbortRunning);
  std::signal(SIGTERM, AbortRunning);
  try {
    job->Execute();
  } catch (const std::exception& error) {
    win::MessageBoxA(nullptr, error.what(), "Kelt", win::MB_OK | win::MB_ICONERROR);
    return rumbo::kKeltFailed;
  }
  return job->Aborted() ? rumbo::kKeltAborted : rumbo::kKeltDone;
}
