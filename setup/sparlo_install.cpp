// sparlo-install [--system ROOT] [--cups] [--backend-folder DIR] | --uninstall [--backend-folder DIR]:
// installs the built system (the programs beside this one) into the machine
// root, with --cups also as the CUPS queue Tovik_Sparlo that every
// application prints to; --uninstall removes all of it. Installing over an
// installation repairs or updates it; installations into one machine root
// run one at a time. --system (as root) installs into ROOT for every user of
// the computer and records it where every program finds it.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "cups_road.h"
#include "install_cups.h"
#include "install_lock.h"
#include "install_steps.h"
#include "platform/dynlib.h"
#include "platform/machine_root.h"
#include "system_root.h"

namespace {

struct Options {
  bool uninstall = false;
  bool cups = false;
  std::string backendFolder = setup::kSystemBackendFolder;
  std::optional<std::string> systemRoot;  // --system ROOT
};

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--uninstall") {
      options.uninstall = true;
    } else if (a == "--cups") {
      options.cups = true;
    } else if (a == "--backend-folder" && i + 1 < argc && argv[i + 1][0] == '/') {
      options.backendFolder = argv[++i];
    } else if (a == "--system" && i + 1 < argc) {
      options.systemRoot = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  if (options.uninstall && (options.cups || options.systemRoot)) return std::nullopt;
  return options;
}

struct Account {
  uid_t uid;
  gid_t gid;
  std::string name;
  std::string home;
};

// Run through sudo by a user, the machine root is that user's own, set up
// by that user, and only the print service's side is done as root.
std::optional<Account> InvokingUser() {
  const char* name = std::getenv("SUDO_USER");
  if (::geteuid() != 0 || name == nullptr || *name == '\0' || std::getenv("SPARLO_ROOT") != nullptr) return std::nullopt;
  const passwd* pw = ::getpwnam(name);
  if (pw == nullptr || pw->pw_uid == 0) return std::nullopt;
  return Account{pw->pw_uid, pw->pw_gid, pw->pw_name, pw->pw_dir};
}

// Runs `steps` as `owner` in a child process (here when there is none).
void RunAs(const std::optional<Account>& owner, const std::function<void()>& steps) {
  if (!owner) return steps();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error(std::string("cannot start the installation: ") + std::strerror(errno));
  if (child == 0) {
    int status = 0;
    if (::initgroups(owner->name.c_str(), owner->gid) != 0 || ::setgid(owner->gid) != 0 || ::setuid(owner->uid) != 0) {
      std::fprintf(stderr, "sparlo-install: cannot act as %s: %s\n", owner->name.c_str(), std::strerror(errno));
      status = 1;
    } else {
      ::setenv("HOME", owner->home.c_str(), 1);
      ::setenv("USER", owner->name.c_str(), 1);
      ::setenv("LOGNAME", owner->name.c_str(), 1);
      try {
        steps();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "sparlo-install: %s\n", e.what());
        status = 1;
      }
    }
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the installation as " + owner->name + " failed");
}

std::string ProgramFolder() {
  char self[4096] = "";
  win::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder = self;
  folder.erase(folder.find_last_of('/') + 1);
  return folder;
}

// The machine root that every user's programs find, when this process finds it too.
std::optional<std::string> SystemRootInUse() {
  const char* own = std::getenv("SPARLO_ROOT");
  if (own != nullptr && *own != '\0') return std::nullopt;
  return platform::SystemMachineRoot();
}

void SayWaiting() {
  std::printf("Another installation of Tovik Sparlo is running; waiting for it to finish.\n");
  std::fflush(stdout);
}

// A machine root of one user (installed through sudo) is readable by that
// user alone, as the one a user's programs make themselves: the folder is
// 0700 and what the installation writes into it the user's alone.
void KeepPrivate(const std::string& root) {
  ::umask(077);
  platform::MakeFolders(std::filesystem::path(root).parent_path().string());
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot create the machine root " + root + ": " + std::strerror(errno));
  if (::chmod(root.c_str(), 0700) != 0)
    throw std::runtime_error("cannot make the machine root " + root + " private: " + std::strerror(errno));
}

// The installation into the machine root, and what became of it.
void InstallIntoMachineRoot(const std::string& source, bool sayHowToPrint) {
  setup::InstallLock lock(SayWaiting);
  const setup::InstallOutcome outcome = setup::Install({source});
  const std::string folder = setup::InstallFolder();
  if (!outcome.wasInstalled)
    std::printf("Tovik Sparlo %s installed in %s\n", setup::kProductVersion, folder.c_str());
  else if (!outcome.previousVersion.empty() && outcome.previousVersion != setup::kProductVersion)
    std::printf("Tovik Sparlo updated from %s to %s in %s; settings kept\n", outcome.previousVersion.c_str(),
                setup::kProductVersion, folder.c_str());
  else
    std::printf("Tovik Sparlo %s repaired in %s: files replaced, settings kept\n", setup::kProductVersion,
                folder.c_str());
  if (sayHowToPrint)
    std::printf("Print with: spool print -p \"%s\" FILE.ps; the pages land in %s\n", setup::kPrinterName,
                setup::TargetPrinterFolder().c_str());
}

void UninstallFromMachineRoot() {
  setup::InstallLock lock(SayWaiting);
  if (setup::Uninstall())
    std::printf("Tovik Sparlo removed from %s\n", platform::MachineRoot().c_str());
  else
    std::printf("Tovik Sparlo was not installed in %s; what was left of it is removed.\n",
                platform::MachineRoot().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: sparlo-install [--system ROOT] [--cups] [--backend-folder DIR]\n"
                         "       sparlo-install --uninstall [--backend-folder DIR]\n");
    return 2;
  }
  try {
    std::optional<std::string> systemRoot = SystemRootInUse();
    if (options->systemRoot) {
      if (::geteuid() != 0) {
        std::fprintf(stderr, "sparlo-install: --system installs for every user of the computer: run it as root\n");
        return 1;
      }
      const std::string& root = *options->systemRoot;
      if (root.size() < 2 || root[0] != '/') {
        std::fprintf(stderr, "sparlo-install: --system needs an absolute folder, such as /var/lib/tovik-sparlo\n");
        return 2;
      }
      ::umask(022);  // the programs and the machine's files are for every user to read
      ::setenv("SPARLO_ROOT", root.c_str(), 1);
      systemRoot = root;
    } else if (systemRoot && ::geteuid() != 0) {
      std::fprintf(stderr,
                   "sparlo-install: Tovik Sparlo is installed for every user of this computer in %s (%s);\n"
                   "run sparlo-install as root to %s it, or set SPARLO_ROOT to a machine root of your own\n",
                   systemRoot->c_str(), platform::SystemRootRecordPath().c_str(),
                   options->uninstall ? "remove" : "repair");
      return 1;
    }
    // The installation for every user is root's; otherwise one run through
    // sudo is the invoking user's own.
    const std::optional<Account> owner = systemRoot ? std::nullopt : InvokingUser();
    if (owner) ::setenv("SPARLO_ROOT", (owner->home + "/.local/share/tovik-sparlo").c_str(), 1);
    // An owner's machine root is made by the owner's steps, never by root.
    const std::string root =
        std::filesystem::absolute(owner ? std::string(std::getenv("SPARLO_ROOT")) : platform::MachineRoot())
            .lexically_normal()
            .string();
    if (options->uninstall) {
      if (setup::UninstallCups(options->backendFolder, root))
        std::printf("The queue %s and its backend removed from the print service\n", cups_road::kQueueName);
      RunAs(owner, UninstallFromMachineRoot);
      if (systemRoot) setup::UnshareMachineRoot(*systemRoot);
      if (systemRoot && setup::RemoveSystemRecord())
        std::printf("%s no longer names it: each user's programs use a machine root of their own again\n",
                    platform::SystemRootRecordPath().c_str());
      return 0;
    }
    const std::string source = ProgramFolder();
    // A repair opens the statistics database as root: its side files are
    // root's before that, whatever was left at their names.
    if (systemRoot) setup::PlaceStatisticsSideFiles();
    RunAs(owner, [&] {
      if (owner) KeepPrivate(root);
      InstallIntoMachineRoot(source, !options->cups);
    });
    if (systemRoot) {
      setup::ShareMachineRoot(*systemRoot);
      setup::WriteSystemRecord(*systemRoot);
      std::printf("Every user of this computer prints through it: %s names %s\n",
                  platform::SystemRootRecordPath().c_str(), systemRoot->c_str());
    }
    if (options->cups) {
      setup::InstallCups(source, options->backendFolder, root);
      std::printf("Applications print through the queue %s (\"%s\"), its backend is %s/%s\n", cups_road::kQueueName,
                  cups_road::kQueueInfo, options->backendFolder.c_str(), cups_road::kBackendName);
      std::printf("Print with: lp -d %s FILE; the thinned pages go to the target printer chosen in Sparlo\n",
                  cups_road::kQueueName);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-install: %s\n", e.what());
    return 1;
  }
}
