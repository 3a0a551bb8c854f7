#include "system_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "install_steps.h"
#include "names_at.h"
#include "platform/database_side_files.h"
#include "platform/machine_hives.h"
#include "platform/machine_root.h"
#include "platform/errors.h"
#include "platform/regular_file.h"
#include "platform/linux_account.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/user_profile.h"

namespace fs = std::filesystem;

namespace setup {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void Own(const std::string& path, mode_t mode) {
  if (!platform::MakeFolders(path)) Fail("cannot create " + path);
  if (::lchown(path.c_str(), 0, 0) != 0 || ::chmod(path.c_str(), mode) != 0) Fail("cannot set up " + path);
}

// A file of root's, made when missing.
void PlaceRootsFile(const std::string& path, mode_t mode) {
  const int fd = platform::OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW, mode);
  if (fd < 0) Fail("cannot write " + path);
  const bool placed = ::fchown(fd, 0, 0) == 0 && ::fchmod(fd, mode) == 0;
  ::close(fd);
  if (!placed) Fail("cannot set up " + path);
}

// The folders of the machine root's own layout; nothing else in the folder
// an administrator chose is touched.
constexpr const char* kMachineFolders[] = {"Windows", "Program Files", "ProgramData", "registry",
                                           "sync",    "msgbox",        "Users",       "Printers"};
// What stays of them: the usage statistics (the database with its side
// files), and the documents users printed.
const std::vector<std::string> kKept = [] {
  std::vector<std::string> kept{"Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf", "Printers/Sparlo PDF"};
  for (const char* suffix : platform::kDatabaseSideFileSuffixes) kept.push_back(kept[0] + suffix);
  return kept;
}();

// Removes `name` (at `path` in the machine root) in the folder `at` but for
// what is kept, and the folders that lead to it when nothing is kept there.
void ClearKeeping(int at, const std::string& path, const std::string& name) {
  const std::string here = path.empty() ? name : path + "/" + name;
  bool above = false;
  for (const std::string& kept : kKept) {
    if (kept == here) return;
    above = above || kept.rfind(here + "/", 0) == 0;
  }
  if (!above) {
    RemoveAt(at, name);
    return;
  }
  ForEachIn(at, name, [&here](int fd, const std::string& below) { ClearKeeping(fd, here, below); });
}

}  // namespace

void ShareMachineRoot(const std::string& root) {
  Own(root, 0755);
  // The mark by which every program of the machine root knows it is for
  // every user, also one that finds it without the system's record.
  PlaceRootsFile(root + "/" + platform::kForEveryUserMark, 0644);
  // The common folders are there for every user to find, and root's to change.
  for (int csidl : {win::CSIDL_COMMON_APPDATA, win::CSIDL_COMMON_DOCUMENTS}) {
    char path[win::MAX_PATH] = "";
    if (win::SHGetFolderPathA(nullptr, csidl | win::CSIDL_FLAG_CREATE, nullptr, 0, path) != win::S_OK)
      throw std::runtime_error("cannot create the common folders of " + root);
  }
  // Each user's hive starts as a copy of the default user's: there every
  // user finds the product's settings before their first job.
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_USERS, ".DEFAULT", 0, win::KEY_ALL_ACCESS, &key) != win::ERROR_SUCCESS)
    throw std::runtime_error("cannot open HKEY_USERS\\.DEFAULT");
  WriteUserSettings(key);
  win::RegCloseKey(key);
  // The machine's hives are root's alone to open; every other user reads views of them.
  platform::KeepMachineHivesPrivate();
  // Each user's own things (their hive, their folder, their named objects,
  // their jobs) are in their profile folder, which no other user can make
  // first (platform/user_profile.h): nobody makes anything of their own in
  // the machine root's folders of users, which are root's. The print
  // service account, which has no home of its own, has its profile there,
  // made here.
  for (const std::string& folder : {root + "/registry/users", root + "/Users"}) Own(folder, 0755);
  const auto service = platform::LookUpAccount(platform::kPrintServiceAccount);
  if (!service) throw std::runtime_error(std::string("there is no print service account ") + platform::kPrintServiceAccount);
  const std::string profile = platform::ServiceAccountProfile(root);
  struct stat st {};
  if (::lstat(profile.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || (st.st_uid != service->uid && st.st_uid != 0)))
    throw std::runtime_error(profile + " belongs to another user: remove it, then install again");
  if (!platform::MakeFolders(profile) || ::lchown(profile.c_str(), service->uid, service->gid) != 0 ||
      ::chmod(profile.c_str(), 0700) != 0)
    Fail("cannot set up " + profile);
  // Folders every user writes into: like /tmp, nobody may remove or replace
  // what another made there (the machine's named objects, printed documents).
  // The usage statistics, which every user's jobs write, are in a folder of
  // root's alone (statistics_folder.h).
  for (const std::string& shared :
       {root + "/sync/global", TargetPrinterFolder().substr(0, TargetPrinterFolder().size() - 1)})
    Own(shared, 01777);
}

void WriteSystemRecord(const std::string& root) {
  const std::string record = platform::SystemRootRecordPath();
  const std::string folder = fs::path(record).parent_path().string();
  if (!platform::MakeFolders(folder)) Fail("cannot create " + folder);
  const std::string temporary = record + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + temporary);
  const std::string text = root + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), record.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    Fail("cannot write " + record);
  }
}

void UnshareMachineRoot(const std::string& root) {
  const std::string mark = root + "/" + platform::kForEveryUserMark;
  if (::unlink(mark.c_str()) != 0 && errno != ENOENT) Fail("cannot remove " + mark);
  const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  for (const char* name : kMachineFolders) ClearKeeping(folder, "", name);
  ::close(folder);
  ::rmdir(root.c_str());  // only when nothing stayed in it
}

RootsProfileLeftAsFound::RootsProfileLeftAsFound() {
  // Where the platform keeps the profile of this process's own account: in
  // the home folder its HOME names.
  const char* home = std::getenv("HOME");
  const auto self = platform::LookUpAccount(::geteuid());
  const std::string folder = home != nullptr && home[0] == '/' ? home : self ? self->home : "";
  if (folder.empty()) return;
  std::error_code error;
  for (fs::path path = fs::path(folder) / platform::kProfileInHome; path.string().size() > folder.size();
       path = path.parent_path()) {
    if (fs::exists(fs::symlink_status(path, error))) break;
    missing_.push_back(path.string());
  }
}

RootsProfileLeftAsFound::~RootsProfileLeftAsFound() {
  if (missing_.empty()) return;
  // Root's own folder: nobody else writes into it.
  std::error_code error;
  fs::remove_all(missing_.front(), error);
  for (const std::string& above : missing_) ::rmdir(above.c_str());  // only when nothing else is in it
}

bool RemoveSystemRecord() {
  const std::string record = platform::SystemRootRecordPath();
  if (::unlink(record.c_str()) != 0) {
    if (errno == ENOENT) return false;
    Fail("cannot remove " + record);
  }
  ::rmdir(fs::path(record).parent_path().c_str());  // only when nothing else is in it
  return true;
}

}  // namespace setup
