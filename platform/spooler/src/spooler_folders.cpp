/*
 * Chooses the folders that hold print jobs: a spool folder in each user's profile when
 * InSystemMachineRoot holds, otherwise one shared folder under the machine root. OwnSpoolFolder is
 * the starting point; VisibleSpoolFolders adds the other users' folders for root; FolderOfJob
 * searches those for a job's files by id. AsFolderOwner switches the thread's file system uid and
 * gid to a folder's owner for its lifetime, so each access to a user's folder must happen inside
 * its scope.
 */
#include "spooler_folders.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "platform/machine_root.h"
#include "platform/user_profile.h"
#include "spooler_error.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr const char* kSharedSpoolFolder = "Windows/System32/spool/PRINTERS";
constexpr const char* kProfileSpoolFolder = "/spool";

bool HoldsJob(const SpoolFolderOf& folder, DWORD id) {
  AsFolderOwner owner(folder);
  char name[32];
  struct stat st {};
  for (const char* extension : {"SHD", "SPL"}) {
    // Job 42 gives "/00042.SHD" and then "/00042.SPL". lstat counts a link as present without
    // following it.
    std::snprintf(name, sizeof name, "/%05u.%s", id, extension);
    if (::lstat((folder.path + name).c_str(), &st) == 0) return true;
  }
  return false;
}

}  // namespace

bool PerUserSpoolFolders() { return InSystemMachineRoot(); }

mode_t SpoolFileMode(mode_t shared) { return PerUserSpoolFolders() ? 0600 : shared; }

SpoolFolderOf OwnSpoolFolder() {
  std::string path;
  if (PerUserSpoolFolders()) {
    try {
      path = *UserProfileFolder(ProfileUser()) + kProfileSpoolFolder;
    } catch (const std::runtime_error& e) {
      // A profile that cannot be found is reported as ERROR_ACCESS_DENIED, with the lookup's
      // reason.
      Fail(ERROR_ACCESS_DENIED, e.what());
    }
    ::mkdir(path.c_str(), 0700);  // the user's alone, whatever the umask
  } else {
    path = RootPath(kSharedSpoolFolder);
    MakeFolders(path);
  }
  return {path, ::geteuid(), ::getegid()};
}

std::vector<SpoolFolderOf> VisibleSpoolFolders() {
  std::vector<SpoolFolderOf> folders{OwnSpoolFolder()};
  if (::geteuid() != 0 || !PerUserSpoolFolders()) return folders;
  for (const ProfileFolder& profile : ExistingProfileFolders()) {
    const SpoolFolderOf folder{profile.path + kProfileSpoolFolder, profile.uid, profile.gid};
    struct stat st {};
    // Skips the process's own folder, which is already first in the list.
    if (folder.path == folders.front().path) continue;
    AsFolderOwner owner(folder);
    // A profile's folder counts only if it is a real directory, not a link, and is owned by that
    // profile's uid.
    if (::lstat(folder.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == folder.uid)
      folders.push_back(folder);
  }
  return folders;
}

SpoolFolderOf FolderOfJob(DWORD id) {
  if (::geteuid() != 0 || !PerUserSpoolFolders()) return OwnSpoolFolder();
  std::vector<SpoolFolderOf> folders = VisibleSpoolFolders();
  for (const SpoolFolderOf& folder : folders)
    if (HoldsJob(folder, id)) return folder;
  // When no folder holds the id, the job's files belong in the process's own folder.
  return folders.front();
}

AsFolderOwner::AsFolderOwner(const SpoolFolderOf& folder) {
  // Nothing changes for a process other than root or for a root-owned folder, and the destructor
  // then restores nothing.
  if (::geteuid() != 0 || folder.uid == 0) return;
  // The file system identity is the calling thread's alone.
  gid_ = static_cast<gid_t>(::setfsgid(folder.gid));
  // setfsuid and setfsgid return the previous ids, which are kept for the destructor. It restores
  // them in the reverse order.
  uid_ = static_cast<uid_t>(::setfsuid(folder.uid));
  active_ = true;
}

AsFolderOwner::~AsFolderOwner() {
  if (!active_) return;
  ::setfsuid(uid_);
  ::setfsgid(gid_);
}

}  // namespace platform::spooler
