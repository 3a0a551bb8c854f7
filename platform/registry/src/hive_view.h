// The view of a machine hive: a whole copy of it beside the hive file
// ("HKLM.hive.view"), which the hive's owner renews after every change and
// renames into place, for the users who may not open the hive itself.
//
// In the installation for every user the machine's hives (HKLM and the
// default user's) are root's alone to open: a reader of a SQLite file takes
// locks on it and on its shared-memory index, and a user who held such a
// lock for good would stop every change root makes. The view is never
// written in place, so its readers take no lock and wait for nothing, and
// nothing of root's waits for them.
#pragma once
#include <sys/types.h>

#include <string>

namespace platform::registry {

std::string ViewPath(const std::string& hive);

// Whether this process reads the hive at `hive` through its view: it may
// not open the hive, and a view is there.
bool ReadsView(const std::string& hive);

// SQLite's way of opening a file without taking a lock: the view is read
// only so, read-only.
inline constexpr const char* kViewVfs = "unix-none";

// Which file a path names now; {0, 0} for none.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);

// Makes the file `made` (a new copy of the hive) the view at `view`: every
// user may read it, it is on the disk, and it replaces the view whole.
// Throws RegistryError when it cannot.
void PlaceView(const std::string& made, const std::string& view);

}  // namespace platform::registry
