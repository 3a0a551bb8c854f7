/*
 * Works out the folder the program keeps its machine data in and creates it on demand. MachineRoot
 * reads the environment and passes it to MachineRootFrom, which tries SPARLO_ROOT, then the system
 * record, then XDG_DATA_HOME, then the home folder. A missing per-user default gets a 0700 top
 * folder before MakeFolders fills in the rest. InSystemMachineRoot, MayActForOtherUsers and
 * CurrentUser build on MachineRoot to decide whose data a call works on. Each call reads the
 * environment again, and nothing is cached.
 */
#include "platform/machine_root.h"
#include "machine_root_rule.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/linux_account.h"
#include "platform/machine_root_record.h"

namespace platform {

namespace {

constexpr const char* kSystemRecord = kSystemMachineRootRecord;

// A machine root under the user's home folder is that user's alone.
bool IsPerUserDefault(const char* sparloRoot, const char* systemRecord) {
  // An explicit SPARLO_ROOT is never a per-user default. Otherwise the default is per-user only
  // when the system record is missing, and a record that cannot be read counts as not per-user.
  if (sparloRoot && *sparloRoot) return false;
  try {
    return !ReadMachineRootRecord(systemRecord && *systemRecord ? systemRecord : kSystemRecord);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

// Creates missing ancestors first, recursing up to "/". The ancestors' results are ignored and
// only the final stat decides, so an existing file at path gives false.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto slash = path.find_last_of('/');
  // For "/a/b" the parent is "/a"; for "/a" or "a" it is "/".
  const std::string parent = slash != std::string::npos && slash > 0 ? path.substr(0, slash) : std::string("/");
  MakeFolders(parent);
  // An EEXIST from a process that made the folder meanwhile is accepted.
  if (mkdir(path.c_str(), 0755) == 0) {
    // A folder root makes inside a user's folder is that user's.
    struct stat above {};
    if (geteuid() == 0 && stat(parent.c_str(), &above) == 0 && above.st_uid != 0)
      if (lchown(path.c_str(), above.st_uid, above.st_gid) != 0) return false;
  } else if (errno != EEXIST) {
    return false;
  }
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> ReadMachineRootRecord(const std::string& path) {
  std::string why;
  bool missing = false;
  auto root = ReadMachineRootRecordFile(path, why, missing);
  // Only a missing record yields nullopt; any other read failure throws with the reader's reason.
  if (!root && !missing) throw std::runtime_error(why);
  return root;
}

std::string MachineRootFrom(const char* sparloRoot, const char* systemRecord, const char* xdgDataHome,
                            const char* home) {
  std::string root;
  if (sparloRoot && *sparloRoot) {
    root = sparloRoot;
  } else if (auto recorded = ReadMachineRootRecord(systemRecord && *systemRecord ? systemRecord : kSystemRecord)) {
    root = *recorded;
  } else if (xdgDataHome && *xdgDataHome) {
    // With no SPARLO_ROOT and no system record, XDG_DATA_HOME="/x" gives "/x/tovik-sparlo".
    root = std::string(xdgDataHome) + "/tovik-sparlo";
  } else {
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      // An empty HOME falls back to the account database and then to /tmp.
      home = pw ? pw->pw_dir : "/tmp";
    }
    root = std::string(home) + "/.local/share/tovik-sparlo";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string SystemRootRecordPath() {
  const char* record = std::getenv("SPARLO_SYSTEM_RECORD");
  return record && *record ? record : kSystemRecord;
}

std::optional<std::string> SystemMachineRoot() { return ReadMachineRootRecord(SystemRootRecordPath()); }

bool InSystemMachineRoot() {
  try {
    const std::string root = MachineRoot();
    struct stat st {};
    // lstat, so a link named like the marker does not count; the marker must be a root-owned
    // regular file.
    if (::lstat((root + "/" + kForEveryUserMark).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0)
      return true;
    const auto system = SystemMachineRoot();
    return system && *system == root;
  } catch (const std::runtime_error&) {
    // Any failure to find or make the root means not the system root.
    return false;
  }
}

std::string MachineRoot() {
  const char* sparloRoot = std::getenv("SPARLO_ROOT");
  const char* systemRecord = std::getenv("SPARLO_SYSTEM_RECORD");
  std::string root = MachineRootFrom(sparloRoot, systemRecord, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  struct stat st {};
  // Only a missing per-user default gets its last level made with mode 0700; explicit and recorded
  // roots are made by MakeFolders with 0755.
  if (::stat(root.c_str(), &st) != 0 && IsPerUserDefault(sparloRoot, systemRecord)) {
    const auto parent = root.find_last_of('/');
    // A per-user default always ends in "/tovik-sparlo", so the slash is found.
    if (parent > 0) MakeFolders(root.substr(0, parent));
    ::mkdir(root.c_str(), 0700);  // the user's machine: nobody else reads it
  }
  // MakeFolders also confirms the result is a folder, so a file at the root path throws.
  if (!MakeFolders(root)) throw std::runtime_error("cannot create the machine root " + root);
  return root;
}

// createParent makes only the folders above the file, and its failure is ignored; the caller meets
// it when opening the path. For "msgbox/boxes.log" that is <root>/msgbox.
std::string RootPath(std::string_view relative, bool createParent) {
  std::string path = MachineRoot() + "/" + std::string(relative);
  if (createParent) {
    auto slash = path.find_last_of('/');
    MakeFolders(path.substr(0, slash));
  }
  return path;
}

// Root, the owner of the machine root and the print service account may act for others. A failing
// stat or MachineRoot falls through to the service account check.
bool MayActForOtherUsers() {
  const uid_t self = ::geteuid();
  if (self == 0) return true;
  try {
    struct stat st {};
    if (::stat(MachineRoot().c_str(), &st) == 0 && st.st_uid == self) return true;
  } catch (const std::runtime_error&) {
  }
  const auto service = LookUpAccount(kPrintServiceAccount);
  return service && service->uid == self;
}

std::string CurrentUser() {
  // SPARLO_USER counts only for callers MayActForOtherUsers allows; others get their effective
  // account's name, then USER, then "user".
  if (const char* u = std::getenv("SPARLO_USER"); u && *u && MayActForOtherUsers()) return u;
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return "user";
}

}  // namespace platform
