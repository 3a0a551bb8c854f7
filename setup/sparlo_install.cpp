// sparlo-install [--system ROOT] [--cups] [--backend-folder DIR]
//   | --uninstall [--backend-folder DIR] [--cache-folder DIR]:
// installs the built system (the programs beside this one) into the machine
// root, with --cups also as the CUPS queue Tovik_Sparlo that every
// application prints to; --uninstall removes all of it. Installing over an
// installation repairs or updates it; installations into one machine root
// run one at a time. --system (as root) installs into ROOT for every user of
// the computer and records it where every program finds it. The queue's
// backend goes into the backend folder of the scheduler libcups reaches
// (the system's, /usr/lib/cups/backend, unless --backend-folder names that
// of another); its records in the cache folder are that scheduler's too
// (--cache-folder, when given, must name it).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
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
#include <vector>

#include "cups_road.h"
#include "install_cups.h"
#include "install_lock.h"
#include "install_steps.h"
#include "statistics_folder.h"
#include "platform/desktop_entry.h"
#include "platform/dynlib.h"
#include "platform/machine_root.h"
#include "system_root.h"

namespace {

struct Options {
  bool uninstall = false;
  bool cups = false;
  std::optional<std::string> backendFolder;  // the system scheduler's unless the machine root is one of its own
  std::optional<std::string> cacheFolder;    // checked against the scheduler's own
  std::optional<std::string> systemRoot;     // --system ROOT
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
    } else if (a == "--cache-folder" && i + 1 < argc && argv[i + 1][0] == '/') {
      options.cacheFolder = argv[++i];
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

// What steps run as another user hand back: a line to say, and a
// descriptor they opened (-1 for none).
struct Reply {
  std::string said;
  int fd = -1;
};

// Sends what the steps handed back over the socket, the descriptor with its first byte.
bool SendReply(int socket, const Reply& reply) {
  const std::string bytes = "\n" + reply.said;  // never empty: the descriptor needs a byte to travel with
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  for (std::size_t done = 0; done < bytes.size();) {
    iovec chunk{const_cast<char*>(bytes.data() + done), bytes.size() - done};
    msghdr message{};
    message.msg_iov = &chunk;
    message.msg_iovlen = 1;
    if (done == 0 && reply.fd >= 0) {
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(header), &reply.fd, sizeof(int));
    }
    const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs `steps` as `owner` in a child process; what they hand back comes
// back from the child.
Reply RunAsOwner(const Account& owner, const std::function<Reply()>& steps) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw std::runtime_error(std::string("cannot start the installation: ") + std::strerror(errno));
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error(std::string("cannot start the installation: ") + std::strerror(errno));
  if (child == 0) {
    ::close(pair[0]);
    int status = 0;
    if (::initgroups(owner.name.c_str(), owner.gid) != 0 || ::setgid(owner.gid) != 0 || ::setuid(owner.uid) != 0) {
      std::fprintf(stderr, "sparlo-install: cannot act as %s: %s\n", owner.name.c_str(), std::strerror(errno));
      status = 1;
    } else {
      ::setenv("HOME", owner.home.c_str(), 1);
      ::setenv("USER", owner.name.c_str(), 1);
      ::setenv("LOGNAME", owner.name.c_str(), 1);
      try {
        if (!SendReply(pair[1], steps())) status = 1;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "sparlo-install: %s\n", e.what());
        status = 1;
      }
    }
    std::fflush(nullptr);
    _exit(status);
  }
  ::close(pair[1]);
  Reply reply;
  std::string bytes;
  for (;;) {
    char buffer[512];
    iovec chunk{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &chunk;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(pair[0], &message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header))
      if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && reply.fd < 0)
        std::memcpy(&reply.fd, CMSG_DATA(header), sizeof(int));
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pair[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty()) {
    if (reply.fd >= 0) ::close(reply.fd);
    throw std::runtime_error("the installation as " + owner.name + " failed");
  }
  reply.said = bytes.substr(1);
  return reply;
}

// Runs `steps` as `owner` in a child process (here when there is none);
// what they return (a line to say) comes back from the child.
std::string RunAs(const std::optional<Account>& owner, const std::function<std::string()>& steps) {
  if (!owner) return steps();
  return RunAsOwner(*owner, [&steps] { return Reply{steps()}; }).said;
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

// Opens the lock file of the installations into `root` as its owner (the
// owner's machine root is made by the owner, never by root).
int OpenInstallLockFileAs(const std::optional<Account>& owner, const std::string& root) {
  if (!owner) return setup::OpenInstallLockFile(root);
  return RunAsOwner(*owner, [&root] {
           KeepPrivate(root);
           return Reply{"", setup::OpenInstallLockFile(root)};
         }).fd;
}

// The installation into the machine root; the line that says what became of
// it. `statisticsLeft`, when given, learns whether the statistics
// database's set-up was stopped.
std::string InstallIntoMachineRoot(const std::string& source, bool sayHowToPrint, bool* statisticsLeft = nullptr) {
  const setup::InstallOutcome outcome = setup::Install({source});
  if (statisticsLeft) *statisticsLeft = outcome.statisticsLeft;
  const std::string folder = setup::InstallFolder();
  std::string said;
  if (!outcome.wasInstalled)
    said = "Tovik Sparlo " + std::string(setup::kProductVersion) + " installed in " + folder + "\n";
  else if (!outcome.previousVersion.empty() && outcome.previousVersion != setup::kProductVersion)
    said = "Tovik Sparlo updated from " + outcome.previousVersion + " to " + setup::kProductVersion + " in " + folder +
           "; settings kept\n";
  else
    said = "Tovik Sparlo " + std::string(setup::kProductVersion) + " repaired in " + folder +
           ": files replaced, settings kept\n";
  if (outcome.statisticsLeft)
    said += "The usage statistics database " + setup::StatisticsFolder() +
            "/Sparlo.sdf is held by another program: it was left as it was; install again to set it up\n";
  if (sayHowToPrint)
    said += "Print with: spool print -p \"" + std::string(setup::kPrinterName) + "\" FILE.ps; the pages land in " +
            setup::TargetPrinterFolder() + "\n";
  return said;
}

std::string UninstallFromMachineRoot() {
  if (setup::Uninstall()) return "Tovik Sparlo removed from " + platform::MachineRoot() + "\n";
  return "Tovik Sparlo was not installed in " + platform::MachineRoot() + "; what was left of it is removed.\n";
}

// What an installation changes outside the machine root's own installation
// steps, as it was before, so that one that fails half-way leaves nothing
// of itself: the machine root (when it was not there), the system's record,
// the backend and its record.
class Undo {
 public:
  Undo(const std::string& root, bool rootWasThere, bool system, const std::optional<std::string>& backendFolder)
      : root_(root), system_(system), rootWasThere_(rootWasThere) {
    std::error_code error;
    installedBefore_ = std::filesystem::exists(root + "/Program Files/Tovik Sparlo/PelnorRun", error);
    if (system) recordBefore_ = platform::SystemMachineRoot();
    if (backendFolder) backend_.emplace(*backendFolder);
  }

  // Puts back what was there; says what stays.
  std::string Run(const std::optional<Account>& owner) const {
    if (backend_) backend_->Restore();
    if (system_) {
      if (recordBefore_)
        setup::WriteSystemRecord(*recordBefore_);
      else
        setup::RemoveSystemRecord();
    }
    if (installedBefore_) return "the installation in " + root_ + " stays, repaired";
    if (!rootWasThere_) {
      // Made by this installation: nothing of anyone's is in it. What the
      // installation put outside it (the menu's launchers and the folders
      // made for them) goes first, with its uninstallation.
      std::error_code error;
      if (std::filesystem::exists(root_ + "/Program Files/Tovik Sparlo", error)) RunAs(owner, UninstallFromMachineRoot);
      RunAs(owner, [this] {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
        return std::string();
      });
      return "nothing of it is left";
    }
    RunAs(owner, UninstallFromMachineRoot);
    if (system_) setup::UnshareMachineRoot(root_);
    return "nothing of it is left";
  }

 private:
  std::string root_;
  bool system_;
  bool rootWasThere_ = false, installedBefore_ = false;
  std::optional<std::string> recordBefore_;
  std::optional<setup::BackendFiles> backend_;
};

// The desktop's menu and log-in folders of an installation whose machine
// root this installer names itself (SPARLO_ROOT, which would otherwise keep
// them out of the desktop): the ones the caller's environment names, else these.
void KeepDesktopFolders(const std::string& data, const std::string& config) {
  ::setenv("XDG_DATA_HOME", data.c_str(), 0);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 0);
}

// The machine root the installation goes into, without making it.
std::string PlannedMachineRoot(const std::optional<Account>& owner, const std::optional<std::string>& systemRoot) {
  if (owner) return owner->home + "/.local/share/tovik-sparlo";
  if (systemRoot) return *systemRoot;
  if (const char* own = std::getenv("SPARLO_ROOT"); own && *own) return own;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/tovik-sparlo";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/tovik-sparlo";
}

// Refuses a build that lacks part of what the installation installs: the
// system would install, and its jobs fail later.
bool BuildIsWhole(const std::string& source, bool cups) {
  std::vector<std::string> missing = setup::MissingProductFiles(source);
  std::error_code error;
  if (cups && !std::filesystem::is_regular_file(source + cups_road::kBackendName, error))
    missing.push_back(cups_road::kBackendName);
  if (missing.empty()) return true;
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  std::fprintf(stderr,
               "sparlo-install: %s lacks %s of what it installs: build all of it with ./sparlo-build in the "
               "source folder, then install again. Nothing was changed.\n",
               source.c_str(), names.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: sparlo-install [--system ROOT] [--cups] [--backend-folder DIR]\n"
                         "       sparlo-install --uninstall [--backend-folder DIR] [--cache-folder DIR]\n");
    return 2;
  }
  // Whether the caller names a machine root of its own (a test's): then
  // nothing is written outside it, and it joins only a print service whose
  // backend folder it names.
  const bool ownRoot = platform::InMachineRootOfItsOwn();
  std::optional<std::string> backendFolder = options->backendFolder;
  if (!backendFolder && !ownRoot) backendFolder = setup::kSystemBackendFolder;
  if (options->cups && !backendFolder) {
    std::fprintf(stderr, "sparlo-install: a machine root of its own (SPARLO_ROOT or SPARLO_SYSTEM_RECORD set) joins "
                         "only a print service of its own: name its backend folder with --backend-folder. Nothing "
                         "was changed.\n");
    return 2;
  }
  // Whether a removal has begun to remove (before that, a failure changed nothing).
  bool removing = false;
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
    // Root's profile folder in the installation for every user is made by
    // root's own use of it, never by the installer's steps.
    std::optional<setup::RootsProfileLeftAsFound> rootsProfile;
    if (systemRoot) rootsProfile.emplace();
    // The installation for every user is root's; otherwise one run through
    // sudo is the invoking user's own.
    const std::optional<Account> owner = systemRoot ? std::nullopt : InvokingUser();
    if (owner) KeepDesktopFolders(owner->home + "/.local/share", owner->home + "/.config");
    if (const char* home = std::getenv("HOME"); options->systemRoot && !ownRoot)
      KeepDesktopFolders("/usr/local/share", std::string(home ? home : "/root") + "/.config");
    if (owner) ::setenv("SPARLO_ROOT", PlannedMachineRoot(owner, std::nullopt).c_str(), 1);
    // Whether the machine root is there before anything makes it.
    const bool rootWasThere = std::filesystem::exists(PlannedMachineRoot(owner, systemRoot));
    // The build and the print service are looked at first: a build that
    // lacks part of the system, or a print service that cannot be reached,
    // stops the installation before it changes anything.
    const std::string source = ProgramFolder();
    std::optional<platform::cups::QueueAccess> queue;
    if (!options->uninstall) {
      if (!BuildIsWhole(source, options->cups)) return 1;
      if (options->cups) {
        queue = setup::ExistingQueue();
        setup::QueueScheduler(*backendFolder);
      }
    }
    // An owner's machine root is made by the owner's steps, never by root.
    const std::string root =
        std::filesystem::absolute(owner ? std::string(std::getenv("SPARLO_ROOT")) : platform::MachineRoot())
            .lexically_normal()
            .string();
    // Nothing changes before the lock is taken: an installation that finds
    // another one running waits for it, for a while.
    const setup::InstallLock lock(
        root, [&] { return OpenInstallLockFileAs(owner, root); }, setup::kLongestInstallWait, SayWaiting);
    if (options->uninstall) {
      // What of the print service is this installation's is looked at
      // before anything is removed: a print service out of reach, or one
      // that is not the backend folder's, stops the removal here.
      const std::optional<setup::CupsRemoval> cups =
          backendFolder ? setup::PlanCupsRemoval(*backendFolder, options->cacheFolder, root) : std::nullopt;
      if (cups) {
        setup::RemoveCups(*cups);
        std::printf("The queue %s and its backend removed from the print service\n", cups_road::kQueueName);
      }
      removing = true;
      std::printf("%s", RunAs(owner, UninstallFromMachineRoot).c_str());
      if (systemRoot) setup::UnshareMachineRoot(*systemRoot);
      if (systemRoot && setup::RemoveSystemRecord())
        std::printf("%s no longer names it: each user's programs use a machine root of their own again\n",
                    platform::SystemRootRecordPath().c_str());
      return 0;
    }
    // Where another installation ran first, the machine root is there now.
    const Undo undo(root, rootWasThere || lock.Waited(), systemRoot.has_value(),
                    options->cups ? backendFolder : std::nullopt);
    std::string said;
    try {
      // A repair opens the statistics database as root: before that, only
      // root makes names beside it, and nothing a user made there stays.
      if (systemRoot) said = setup::ClaimStatisticsFolder();
      bool statisticsLeft = false;
      said += RunAs(owner, [&] {
        if (owner) KeepPrivate(root);
        return InstallIntoMachineRoot(source, !options->cups, &statisticsLeft);
      });
      if (systemRoot) {
        setup::ShareMachineRoot(*systemRoot);
        said += setup::SetUpStatisticsFolder(statisticsLeft);
        setup::WriteSystemRecord(*systemRoot);
        said += "Every user of this computer prints through it: " + platform::SystemRootRecordPath() + " names " +
                *systemRoot + "\n";
      }
      if (options->cups) {
        const std::string kept = setup::InstallCups(source, *backendFolder, root, queue);
        said += "Applications print through the queue " + std::string(cups_road::kQueueName) + " (\"" +
                cups_road::kQueueInfo + "\"), its backend is " + *backendFolder + "/" +
                cups_road::kBackendName + "\n";
        if (!kept.empty()) said += "The queue keeps what its administrator set: " + kept + "\n";
        said += "Print with: lp -d " + std::string(cups_road::kQueueName) +
                " FILE; the thinned pages go to the target printer chosen in Sparlo\n";
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sparlo-install: %s\n", e.what());
      std::string left;
      try {
        left = undo.Run(owner);
      } catch (const std::exception& undone) {
        left = std::string("what it changed could not all be put back: ") + undone.what();
      }
      std::fprintf(stderr, "sparlo-install: the installation failed; %s\n", left.c_str());
      return 1;
    }
    std::printf("%s", said.c_str());
    return 0;
  } catch (const setup::InstallLockBusy& e) {
    std::fprintf(stderr, "sparlo-install: %s after %d minutes of waiting; nothing was changed: run sparlo-install again "
                 "once it has ended\n", e.what(), static_cast<int>(setup::kLongestInstallWait.count()));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-install: %s\n", e.what());
    if (!options->uninstall)
      std::fprintf(stderr, "sparlo-install: the installation failed; nothing was changed\n");
    else if (!removing)
      std::fprintf(stderr, "sparlo-install: the removal failed; nothing was changed\n");
    else
      std::fprintf(stderr, "sparlo-install: the removal stopped half-way: run sparlo-install --uninstall again to "
                           "remove the rest\n");
    return 1;
  }
}
