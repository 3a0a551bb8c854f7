// A file of a folder that every user of the machine root shares (the spool
// lock, the next job id, a port's lock, a global named object's file).
#pragma once
#include <sys/types.h>

#include <string>

namespace platform {

// Opens `path` with `flags` (O_RDONLY, O_RDWR), making it when missing, and
// gives a file this process made `mode` past the umask: a job started by the
// print service runs under umask 077, and the next user must still open the
// file. -1 with errno set on failure; a symbolic link is never followed, and
// anything but a regular file is refused (regular_file.h).
int OpenSharedFile(const std::string& path, int flags, mode_t mode);

// Whether the folder of `path` is one every user writes into (sticky, as /tmp).
bool InFolderEveryUserWrites(const std::string& path);

// Opens `path` with `flags` for root in a folder every user writes into:
// only root's own file is used, a regular file of root's alone (0600) by
// that one name. Anything else at the name (another user made it, or root's
// file that others could open) is never used: with `make` it is removed,
// never followed, and root's file made in its place, exclusively; without,
// the file is missing (ENOENT). -1 with errno set on failure.
int OpenRootsOwnFile(const std::string& path, int flags, bool make);

}  // namespace platform
