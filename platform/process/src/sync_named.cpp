#include "sync_named.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/machine_root.h"
#include "platform/text_hash.h"
#include "platform/user_profile.h"
#include "user_private.h"

namespace win {

namespace {

// A name made into a safe file name (see NamedObjectPath).
std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (unsigned char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (plain) {
      safe += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      safe += escaped;
    }
  }
  // File names stop at 255 bytes; the cut name stays unique by its hash.
  constexpr size_t kLongest = 160;
  if (safe.size() > kLongest) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(platform::TextHash64(name)));
    safe = safe.substr(0, kLongest) + suffix;
  }
  return safe;
}

}  // namespace

std::string NamedObjectPath(const std::string& name) {
  // "Global\" names are shared by every user; others (and "Local\" ones)
  // belong to the current user's session.
  if (name.rfind("Global\\", 0) == 0) return platform::RootPath("sync/global/" + SafeFileName(name.substr(7)), true);
  const std::string local = name.rfind("Local\\", 0) == 0 ? name.substr(6) : name;
  const std::string user = platform::ProfileUser();
  std::optional<std::string> profile;
  try {
    profile = platform::UserProfileFolder(user);
  } catch (const std::runtime_error& e) {
    throw std::system_error(EACCES, std::generic_category(), e.what());
  }
  const std::string folder = profile ? *profile + "/sync" : platform::RootPath("sync/user/" + SafeFileName(user));
  if (const DWORD why = platform::MakeUserFolder(folder, user); why != ERROR_SUCCESS)
    throw std::system_error(EACCES, std::generic_category(), "cannot use " + folder);
  return folder + "/" + SafeFileName(local);
}

void SetLastErrorOfNamedObjectFailure() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::system_error&) {
    SetLastError(ERROR_ACCESS_DENIED);
  } catch (...) {
    SetLastError(ERROR_PATH_NOT_FOUND);
  }
}

NamedObjectTable& NamedObjects() {
  static auto* table = new NamedObjectTable;  // never destroyed: objects may close during exit
  return *table;
}

void ForgetNamedObject(const std::string& path, const KernelObject* object) {
  auto& table = NamedObjects();
  std::lock_guard lock(table.mutex);
  if (auto it = table.objects.find(path); it != table.objects.end() && it->second == object) table.objects.erase(it);
}

}  // namespace win
