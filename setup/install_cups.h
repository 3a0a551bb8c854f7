// The CUPS side of an installation: the backend "tovik-sparlo" in the
// scheduler's backend folder, with the record of the machine root whose
// virtual printer it serves beside it, and the queue Tovik_Sparlo
// ("Tovik Sparlo") on that backend with our PostScript printer description,
// added over IPP to the scheduler libcups chooses.
#pragma once
#include <optional>
#include <string>

#include "platform/cups/queues.h"
#include "scheduler_config.h"

namespace setup {

// Where CUPS looks for the backends of the system's scheduler.
constexpr const char* kSystemBackendFolder = "/usr/lib/cups/backend";

// The queue as the print service has it (nullopt: there is none), asked
// before anything is changed. Throws std::runtime_error when the print
// service cannot be reached.
std::optional<platform::cups::QueueAccess> ExistingQueue();

// Installs the backend from `sourceFolder` (the built programs) into
// `backendFolder` for the machine root `machineRoot` (an absolute path) and
// adds or replaces the queue. A queue that was there (`existing`) keeps the
// sharing and the operation policy an administrator gave it. The
// installation's programs must be in the machine root already. Returns what
// it kept that a fresh queue would not have, for the installer to say
// (empty: nothing). Throws std::runtime_error with the reason.
std::string InstallCups(const std::string& sourceFolder, const std::string& backendFolder,
                        const std::string& machineRoot, const std::optional<platform::cups::QueueAccess>& existing);

// The backend and its record in a backend folder as they are now, put back
// by Restore (when an installation fails half-way).
class BackendFiles {
 public:
  explicit BackendFiles(const std::string& backendFolder);
  void Restore() const;

 private:
  struct File {
    std::string path;
    std::optional<std::string> contents;
    unsigned mode;
  };
  File backend_, record_;
};

// The folders of the print service's scheduler (the one libcups chooses),
// whose backends must be in `backendFolder`: the queue and its backend go
// into one scheduler. Throws std::runtime_error saying why when they are
// not, or when it is no scheduler of this computer that this process may
// look at.
SchedulerFolders QueueScheduler(const std::string& backendFolder);

// What an uninstallation removes of the print service's side: the queue,
// the backend and its record in `backendFolder`, and the backend's records
// of authenticated jobs in the scheduler's cache folder.
struct CupsRemoval {
  std::string backendFolder;
  std::string cacheFolder;
};

// What of the print service is the installation's in `machineRoot`, looked
// at without changing anything: nullopt when the backend folder's record
// names another machine root or there is none. Else the print service must
// be reached and its scheduler be the one of `backendFolder` (and of
// `cacheFolder`, when that is given): the cache folder is the scheduler's
// own. Throws std::runtime_error saying why not.
std::optional<CupsRemoval> PlanCupsRemoval(const std::string& backendFolder,
                                           const std::optional<std::string>& cacheFolder,
                                           const std::string& machineRoot);

// Removes what the plan names. Throws, having changed nothing, when the
// scheduler cannot remove the queue.
void RemoveCups(const CupsRemoval& removal);

}  // namespace setup
