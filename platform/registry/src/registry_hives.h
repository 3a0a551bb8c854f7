// Where the hives live below the machine root, and this process's open
// connections to them (one per hive file, shared by all threads).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry_hive.h"

namespace platform::registry {

// HKEY_LOCAL_MACHINE: registry/HKLM.hive.
std::shared_ptr<Hive> MachineHive();

// A user's hive below HKEY_USERS: registry/users/<name>.hive, or user.hive in
// the user's profile folder where users have one (platform/user_profile.h;
// there only the hive of this process's own user is reachable, else
// ERROR_ACCESS_DENIED, as for a profile folder that cannot be had). A
// missing hive is created when `create` is set and always for ".DEFAULT"
// and the profile's user; otherwise it fails with ERROR_FILE_NOT_FOUND.
std::shared_ptr<Hive> UserHive(std::string_view user, bool create);

// Whether that user's hive file exists yet.
bool UserHiveExists(std::string_view user);

// The sub-keys of HKEY_USERS in the order of their folded names.
std::vector<std::string> UserHiveNames();

// The name of the default user's hive.
constexpr std::string_view kDefaultUser = ".DEFAULT";

}  // namespace platform::registry
