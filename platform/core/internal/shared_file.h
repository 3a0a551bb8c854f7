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

}  // namespace platform
