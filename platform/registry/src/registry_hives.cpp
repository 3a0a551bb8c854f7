#include "registry_hives.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/machine_hives.h"
#include "platform/machine_root.h"
#include "platform/user_profile.h"
#include "registry_error.h"
#include "user_private.h"

namespace platform::registry {

namespace {

constexpr std::string_view kUsersFolder = "registry/users/";
// A user's hive in their profile folder.
constexpr std::string_view kProfileHive = "user.hive";

// Keyed by the file's path: a test that points SPARLO_ROOT elsewhere gets new hives.
struct HiveCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Hive>> hives;
  pid_t owner = getpid();
};

HiveCache& Cache();

// At exit the connections are closed, so that each hive file holds all its
// data again (an open connection keeps recent changes in the file's log).
// A child made by fork() inherits the cache but must not close the
// parent's connections.
void CloseHivesAtExit() {
  auto& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (cache.owner != getpid()) return;
  for (auto& [file, hive] : cache.hives) hive->Close();
}

HiveCache& Cache() {
  // Never destroyed: another thread may still hold a hive at exit; it gets
  // an error from the closed hive instead of freed memory.
  static HiveCache* cache = [] {
    std::atexit(CloseHivesAtExit);
    return new HiveCache;
  }();
  return *cache;
}

// A user's own hive is made private (see user_private.h) before it opens.
std::shared_ptr<Hive> OpenCached(const std::string& file, std::string_view rootName, bool shared) {
  auto& cache = Cache();
  std::lock_guard lock(cache.mutex);
  auto& hive = cache.hives[file];
  if (!hive) {
    try {
      if (!shared)
        if (const win::DWORD why = MakeUserFile(file, std::string(rootName)); why != win::ERROR_SUCCESS) Fail(why);
      hive = std::make_shared<Hive>(file, rootName, shared);
    } catch (...) {
      cache.hives.erase(file);  // a damaged file may be repaired or replaced later
      throw;
    }
  }
  return hive;
}

bool IsDefaultUser(std::string_view user) { return FoldName(user) == FoldName(kDefaultUser); }

// A user's hive lies in their profile folder where each user has one (the
// installation for every user), and there only the hive of this process's
// own user is within its reach (root's too: it never opens a file in a
// folder another user controls); elsewhere in registry/users.
std::string UserHivePath(std::string_view user) {
  std::string file = UserHiveFileName(user);
  if (file.empty()) Fail(win::ERROR_INVALID_PARAMETER);
  if (!IsDefaultUser(user)) {
    std::optional<std::string> profile;
    try {
      if (InSystemMachineRoot() && FoldName(user) != FoldName(ProfileUser())) Fail(win::ERROR_ACCESS_DENIED);
      profile = UserProfileFolder(std::string(user));
    } catch (const std::runtime_error&) {
      Fail(win::ERROR_ACCESS_DENIED);
    }
    if (profile) return *profile + "/" + std::string(kProfileHive);
  }
  return RootPath(std::string(kUsersFolder) + file, true);
}

bool IsAlwaysLoaded(std::string_view user) {
  std::string folded = FoldName(user);
  return folded == FoldName(kDefaultUser) || folded == FoldName(ProfileUser());
}

// A user's new hive starts as a copy of the default user's, as Windows makes
// a new user's profile from the default one: what the machine's installation
// set there (the product's settings for every user) is where it belongs at
// once. The copy is made beside it and moved into place whole.
void SeedFromDefaultUser(const std::string& path, std::string_view user) {
  const std::string defaultPath = UserHivePath(kDefaultUser);
  std::error_code error;
  if (std::filesystem::exists(path, error) || !std::filesystem::exists(defaultPath, error)) return;
  const std::string copy = path + ".new-" + std::to_string(getpid());
  ::unlink(copy.c_str());
  if (MakeUserFile(copy, std::string(user)) != win::ERROR_SUCCESS) return;  // the hive then starts empty
  try {
    OpenCached(defaultPath, kDefaultUser, true)->CopyTo(copy);
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return;
  } catch (const RegistryError&) {
  }
  ::unlink(copy.c_str());  // another process was first, or the copy failed
}

}  // namespace

std::shared_ptr<Hive> MachineHive() {
  return OpenCached(RootPath("registry/HKLM.hive", true), "HKEY_LOCAL_MACHINE", true);
}

bool UserHiveExists(std::string_view user) {
  std::error_code error;
  return std::filesystem::exists(UserHivePath(user), error);
}

std::shared_ptr<Hive> UserHive(std::string_view user, bool create) {
  std::string path = UserHivePath(user);
  std::error_code error;
  if (!create && !IsAlwaysLoaded(user) && !std::filesystem::exists(path, error)) Fail(win::ERROR_FILE_NOT_FOUND);
  // .DEFAULT is the machine's; every other hive is its user's alone.
  const bool shared = FoldName(user) == FoldName(kDefaultUser);
  if (!shared) SeedFromDefaultUser(path, user);
  auto hive = OpenCached(path, user, shared);
  if (!shared && FoldName(hive->RootName()) == FoldName(kDefaultUser)) hive->RenameRoot(user);
  return hive;
}

std::vector<std::string> UserHiveNames() {
  UserHive(kDefaultUser, true);
  UserHive(ProfileUser(), true);
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(RootPath(std::string(kUsersFolder)), error)) {
    std::string user = UserFromHiveFileName(entry.path().filename().string());
    if (user.empty()) continue;  // not a hive: -wal and -shm files, strays
    if (!IsDefaultUser(user) && InSystemMachineRoot()) continue;  // no user's hive lies here
    try {
      names.push_back(UserHive(user, false)->RootName());
    } catch (const RegistryError&) {
      names.push_back(user);  // a damaged hive still shows; opening it reports the damage
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return FoldName(a) < FoldName(b);
  });
  return names;
}

}  // namespace platform::registry

namespace platform {

void KeepMachineHivesPrivate() {
  using namespace registry;
  try {
    for (const auto& hive : {MachineHive(), UserHive(kDefaultUser, true)}) {
      hive->PublishView();  // first: there is always something every user can read
      for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = hive->File() + suffix;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::chmod(file.c_str(), 0600) != 0)
          throw std::runtime_error("cannot make " + file + " private: " + ErrorLine(win::SetLastErrorFromErrno(errno)));
      }
    }
  } catch (const RegistryError& e) {
    throw std::runtime_error("cannot make the views of the machine's hives: " +
                             ErrorLine(static_cast<win::DWORD>(e.code)));
  }
}

}  // namespace platform
