// Where each user's own things live (their settings hive, their folder with
// its logs, temporary files and output, their named objects, their queued
// jobs). In a machine root of one user they lie in the machine root itself.
// In the installation for every user each user keeps them in a profile
// folder that no other user can make first: in the user's own home folder
// (kProfileInHome), and for the print service account, which has no home of
// its own, in Users/<account> of the machine root, which only root makes
// (the installation does).
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The profile folder below a home folder.
constexpr const char* kProfileInHome = ".local/share/tovik-sparlo-profile";

// The print service account's profile folder in a machine root.
std::string ServiceAccountProfile(const std::string& machineRoot);

// The user whose own things this process uses: the current user, but in the
// installation for every user always this process's own account (the print
// service account, working for another user, keeps to its own; a process
// whose uid has no account gets an empty name, which has no profile folder).
std::string ProfileUser();

// In the installation for every user, the profile folder of `user`, made
// when missing (by the user's own processes, or by root for the user),
// checked to be the user's alone and marked as the machine root's (a file
// "machine-root" in it names the root); nullopt in any other machine root. Throws
// std::runtime_error with the reason when the user has no account, no home
// folder of their own, or when the folder is not theirs.
std::optional<std::string> UserProfileFolder(const std::string& user);

struct ProfileFolder {
  std::string path;
  uid_t uid = 0;
  gid_t gid = 0;
};
// In the installation for every user, the profile folders of this machine
// root there are, of every account (what the administrator looks through);
// empty elsewhere.
std::vector<ProfileFolder> ExistingProfileFolders();

}  // namespace platform
