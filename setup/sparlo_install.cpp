// sparlo-install [--uninstall]: installs the built system (the programs beside
// this one) into the machine root, or removes it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "install_steps.h"
#include "platform/dynlib.h"
#include "platform/machine_root.h"

int main(int argc, char** argv) {
  const bool uninstall = argc == 2 && std::strcmp(argv[1], "--uninstall") == 0;
  if (argc > 2 || (argc == 2 && !uninstall)) {
    std::fprintf(stderr, "usage: sparlo-install [--uninstall]\n");
    return 2;
  }
  try {
    if (uninstall) {
      setup::Uninstall();
      std::printf("Tovik Sparlo removed from %s\n", platform::MachineRoot().c_str());
      return 0;
    }
    char self[4096] = "";
    win::GetModuleFileNameA(nullptr, self, sizeof self);
    std::string source = self;
    source.erase(source.find_last_of('/') + 1);
    setup::Install({source});
    std::printf("Tovik Sparlo installed in %s\n", setup::InstallFolder().c_str());
    std::printf("Print with: spool print -p \"%s\" FILE.ps; the pages land in %s\n", setup::kPrinterName,
                setup::TargetPrinterFolder().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-install: %s\n", e.what());
    return 1;
  }
}
