/*
 * Resolves the program's links, then checks the file and each folder above it: each must belong to
 * root or uid, the file must be regular, and nobody else may write any of them unless that folder
 * is sticky.
 */
#include "safe_program.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace cups_road {

bool SafeToRun(const std::string& program, uid_t uid, std::string& why) {
  char resolved[PATH_MAX];
  if (::realpath(program.c_str(), resolved) == nullptr) {
    why = "cannot find the job program " + program + ": " + std::strerror(errno);
    return false;
  }
  std::string path = resolved;
  for (bool file = true;; file = false) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      why = "cannot check " + path + ": " + std::strerror(errno);
      return false;
    }
    const bool owned = st.st_uid == 0 || st.st_uid == uid;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (file || !(st.st_mode & S_ISVTX));
    if (!owned || othersWrite || (file && !S_ISREG(st.st_mode))) {
      why = "the job program " + program + " is not run: " + path + " may be changed by another user";
      return false;
    }
    if (path == "/") return true;
    // One folder up per round: "/usr/bin/x" gives "/usr/bin", then "/usr", then empty, which
    // becomes "/", the last checked.
    path.erase(path.find_last_of('/'));
    if (path.empty()) path = "/";
  }
}


}  // namespace cups_road
