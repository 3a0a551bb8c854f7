#include "platform/user_profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/linux_account.h"
#include "platform/machine_root.h"
#include "platform/machine_root_record.h"

namespace platform {

namespace {

[[noreturn]] void Refuse(const std::string& user, const std::string& why) {
  throw std::runtime_error("cannot keep the files of " + user + ": " + why);
}

bool IsServiceAccount(const LinuxAccount& account) { return account.name == kPrintServiceAccount; }

// A home folder, or a folder in it above the profile: only its user (or
// root) may make things in it, so nobody else can lay out the profile first.
// A link is followed: where it leads is the user's own choice.
void RequireGuarded(const std::string& path, const LinuxAccount& account) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Refuse(account.name, "there is no folder " + path);
  if (!S_ISDIR(st.st_mode)) Refuse(account.name, path + " is no folder");
  if (st.st_uid != account.uid && st.st_uid != 0) Refuse(account.name, path + " belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) Refuse(account.name, "others may write into " + path);
}

// Makes a folder for the account when missing (root gives it to the
// account); false when it was there already.
bool MakeFolderFor(const std::string& path, const LinuxAccount& account) {
  if (::mkdir(path.c_str(), 0700) != 0) {
    if (errno == EEXIST) return false;
    Refuse(account.name, "cannot make " + path + ": " + std::strerror(errno));
  }
  if (::geteuid() == 0 && ::lchown(path.c_str(), account.uid, account.gid) != 0)
    Refuse(account.name, "cannot give " + path + " to its user: " + std::strerror(errno));
  return true;
}

// The profile folder itself: a folder (no link) of the account alone.
void RequireOwnFolder(const std::string& path, const LinuxAccount& account) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != account.uid)
    Refuse(account.name, path + " is not a folder of theirs");
  if ((st.st_mode & 077) != 0 && (::geteuid() == st.st_uid || ::geteuid() == 0) &&
      ::chmod(path.c_str(), st.st_mode & 0700) != 0)
    Refuse(account.name, "cannot make " + path + " private: " + std::strerror(errno));
}

// The home folder the account's profile is in: this process's own HOME for
// its own account, else the one the account database names.
std::string HomeOf(const LinuxAccount& account) {
  const char* home = std::getenv("HOME");
  if (account.uid == ::geteuid() && home != nullptr && home[0] == '/') return home;
  return account.home;
}

std::string ProfilePathOf(const LinuxAccount& account, const std::string& home) {
  if (IsServiceAccount(account)) return ServiceAccountProfile(MachineRoot());
  std::string path = home;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + "/" + kProfileInHome;
}

bool MayMakeFor(const LinuxAccount& account) { return ::geteuid() == 0 || ::geteuid() == account.uid; }

// A profile folder names the machine root whose user's things it holds, so
// that the administrator of one looks only through its own users' folders.
constexpr const char* kProfileRecord = "/machine-root";

bool BelongsTo(const std::string& profile, const std::string& root) {
  std::string why;
  bool missing = false;
  const auto named = ReadMachineRootRecordFile(profile + kProfileRecord, why, missing);
  return named && *named == root;
}

void Record(const std::string& profile, const std::string& root, const LinuxAccount& account) {
  const std::string path = profile + kProfileRecord, temporary = path + ".new";
  std::string why;
  bool missing = false;
  const auto named = ReadMachineRootRecordFile(path, why, missing);
  if (named && *named == root) return;
  // Something else that took the record's name is its user's to remove.
  struct stat st {};
  if (!missing && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Refuse(account.name, why);
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string text = root + "\n";
  bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (written && ::geteuid() == 0) written = ::lchown(temporary.c_str(), account.uid, account.gid) == 0;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    Refuse(account.name, "cannot write " + path);
  }
}

}  // namespace

std::string ServiceAccountProfile(const std::string& machineRoot) {
  return machineRoot + "/Users/" + kPrintServiceAccount;
}

std::string ProfileUser() {
  if (!InSystemMachineRoot()) return CurrentUser();
  const auto self = LookUpAccount(::geteuid());
  return self ? self->name : std::string();  // a uid without an account has no profile folder
}

std::optional<std::string> UserProfileFolder(const std::string& user) {
  if (!InSystemMachineRoot()) return std::nullopt;
  const auto account = LookUpAccount(user.c_str());
  if (!account) Refuse(user, "there is no such user on this computer");
  const std::string profile = ProfilePathOf(*account, HomeOf(*account));
  if (IsServiceAccount(*account)) {
    // In the machine root's Users, which only root may write: the
    // installation makes it.
    if (::geteuid() == 0) MakeFolderFor(profile, *account);
  } else {
    // Down from the home folder, each level only the user's to change.
    const std::string home = profile.substr(0, profile.size() - std::strlen(kProfileInHome) - 1);
    RequireGuarded(home, *account);
    std::string path = home;
    for (const char* level : {"/.local", "/.local/share"}) {
      path = home + level;
      if (MayMakeFor(*account)) MakeFolderFor(path, *account);
      RequireGuarded(path, *account);
    }
    if (MayMakeFor(*account)) MakeFolderFor(profile, *account);
  }
  RequireOwnFolder(profile, *account);
  if (MayMakeFor(*account)) Record(profile, MachineRoot(), *account);
  return profile;
}

std::vector<ProfileFolder> ExistingProfileFolders() {
  std::vector<ProfileFolder> folders;
  if (!InSystemMachineRoot()) return folders;
  const std::string root = MachineRoot();
  auto add = [&folders, &root](const std::string& path, uid_t uid, gid_t gid) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || !BelongsTo(path, root)) return;
    for (const auto& known : folders)
      if (known.path == path) return;
    folders.push_back({path, uid, gid});
  };
  if (auto self = LookUpAccount(::geteuid())) add(ProfilePathOf(*self, HomeOf(*self)), self->uid, self->gid);
  static std::mutex accounts;  // the account database is read through one cursor
  std::lock_guard lock(accounts);
  ::setpwent();
  while (const passwd* pw = ::getpwent()) {
    const LinuxAccount account{pw->pw_uid, pw->pw_gid, pw->pw_name, pw->pw_dir ? pw->pw_dir : "/"};
    add(ProfilePathOf(account, account.home), account.uid, account.gid);
  }
  ::endpwent();
  return folders;
}

}  // namespace platform
