/*
 * Finds and creates the per-user folder that holds the machine data, and builds paths inside it.
 * MachineRootFrom picks the folder from SPARLO_ROOT, then XDG_DATA_HOME, then the home directory.
 * MachineRoot creates that folder on every call, and RootPath can also create a file's parent
 * folder.
 */
#include "platform/machine_root.h"
#include "machine_root_rule.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace platform {

// Parents are created first, recursively, and a parent's failure is left for the final mkdir to
// report. EEXIST is accepted in case another process creates the folder at the same moment. The
// result is true only if the path ends up as a directory, so an existing plain file gives false.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash));
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return false;
}

std::string MachineRootFrom(const char* sparloRoot, const char* xdgDataHome, const char* home) {
  std::string root;
  if (sparloRoot && *sparloRoot) {
    root = sparloRoot;
  } else if (xdgDataHome && *xdgDataHome) {
    root = std::string(xdgDataHome) + "/tovik-sparlo";
  } else {
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    root = std::string(home) + "/.local/share/tovik-sparlo";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string MachineRoot() {
  std::string root = MachineRootFrom(std::getenv("SPARLO_ROOT"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!MakeFolders(root)) throw std::runtime_error("cannot create the machine root " + root);
  return root;
}

// A failure to create the parent is ignored here and only shows when the caller opens the path.
std::string RootPath(std::string_view relative, bool createParent) {
  std::string path = MachineRoot() + "/" + std::string(relative);
  if (createParent) {
    auto slash = path.find_last_of('/');
    MakeFolders(path.substr(0, slash));
  }
  return path;
}

std::string CurrentUser() {
  if (const char* u = std::getenv("SPARLO_USER"); u && *u) return u;
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return "user";
}

}  // namespace platform
