// The spool folders that hold the jobs. In a machine root of one user there
// is one, Windows/System32/spool/PRINTERS, that every process of the machine
// root shares. In the installation for every user each user's jobs lie in a
// spool folder of their own ("spool" in their profile folder), which only
// that user and root can change, so that nothing another user creates or
// locks there stops them; root, the machine's administrator, looks through
// every user's.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::spooler {

struct SpoolFolderOf {
  std::string path;
  uid_t uid = 0;  // whose folder it is
  gid_t gid = 0;
};

// Whether each user has a spool folder of their own.
bool PerUserSpoolFolders();

// The mode of a spool folder's own files (its locks, its next id): its
// user's alone in a folder of one user, else `shared`, every user's to take.
mode_t SpoolFileMode(mode_t shared);

// The folder of the jobs this process creates (made on first use).
SpoolFolderOf OwnSpoolFolder();

// The folders this process looks through for jobs: its own, and for root in
// the installation for every user every user's.
std::vector<SpoolFolderOf> VisibleSpoolFolders();

// The folder that holds the job's record (or its data), else this
// process's own.
SpoolFolderOf FolderOfJob(win::DWORD id);

// While it lives, files in the folder are reached with the rights of the
// folder's owner: root, working in a user's folder, follows no link of that
// user's to where only root may go. Nothing for a folder of this process.
class AsFolderOwner {
 public:
  explicit AsFolderOwner(const SpoolFolderOf& folder);
  ~AsFolderOwner();
  AsFolderOwner(const AsFolderOwner&) = delete;
  AsFolderOwner& operator=(const AsFolderOwner&) = delete;

 private:
  bool active_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace platform::spooler
