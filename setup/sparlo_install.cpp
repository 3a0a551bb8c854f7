// sparlo-install [--uninstall]: installs the built system (the programs beside
// this one) into the machine root, or removes it. Installing over an
// installation repairs or updates it; installations run one at a time.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "install_lock.h"
#include "install_steps.h"
#include "platform/dynlib.h"
#include "platform/machine_root.h"

namespace {

void SayWaiting() {
  std::printf("Another installation of Tovik Sparlo is running; waiting for it to finish.\n");
  std::fflush(stdout);
}

std::string ProgramFolder() {
  char self[4096] = "";
  win::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder = self;
  folder.erase(folder.find_last_of('/') + 1);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const bool uninstall = argc == 2 && std::strcmp(argv[1], "--uninstall") == 0;
  if (argc > 2 || (argc == 2 && !uninstall)) {
    std::fprintf(stderr, "usage: sparlo-install [--uninstall]\n");
    return 2;
  }
  try {
    setup::InstallLock lock(SayWaiting);
    if (uninstall) {
      if (setup::Uninstall())
        std::printf("Tovik Sparlo removed from %s\n", platform::MachineRoot().c_str());
      else
        std::printf("Tovik Sparlo was not installed in %s; what was left of it is removed.\n",
                    platform::MachineRoot().c_str());
      return 0;
    }
    const setup::InstallOutcome outcome = setup::Install({ProgramFolder()});
    const std::string folder = setup::InstallFolder();
    if (!outcome.wasInstalled)
      std::printf("Tovik Sparlo %s installed in %s\n", setup::kProductVersion, folder.c_str());
    else if (!outcome.previousVersion.empty() && outcome.previousVersion != setup::kProductVersion)
      std::printf("Tovik Sparlo updated from %s to %s in %s; settings kept\n", outcome.previousVersion.c_str(),
                  setup::kProductVersion, folder.c_str());
    else
      std::printf("Tovik Sparlo %s repaired in %s: files replaced, settings kept\n", setup::kProductVersion,
                  folder.c_str());
    std::printf("Print with: spool print -p \"%s\" FILE.ps; the pages land in %s\n", setup::kPrinterName,
                setup::TargetPrinterFolder().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-install: %s\n", e.what());
    return 1;
  }
}
