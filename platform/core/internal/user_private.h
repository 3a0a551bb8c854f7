// What belongs to one user of the machine root (their folder below Users,
// their hive, their named objects' folder) is private: folders mode 0700,
// files 0600, owned by the user's account. In a machine root of several users
// nobody may lay these out for someone else: an existing one that another
// account owns is refused. Root makes them for the user's account.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

// Makes the folder (and its parents) when missing; ERROR_SUCCESS, else the
// reason (ERROR_ACCESS_DENIED when another account owns it).
win::DWORD MakeUserFolder(const std::string& path, const std::string& user);
// Makes an empty file when missing, with the same rules.
win::DWORD MakeUserFile(const std::string& path, const std::string& user);

}  // namespace platform
