/*
 * IsUserAnAdmin reads the REG_MULTI_SZ value "Administrators" and compares each entry with the
 * current user. Only the part after an entry's last backslash counts, and ASCII letters are
 * compared in lower case. A missing key or value, a wrong type or an empty value gives FALSE.
 */
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace win {

// The machine's administrators are the users its registry lists; a name
// compares without case, and "DOMAIN\user" names the user.
BOOL IsUserAnAdmin() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0, size = 0;
  std::vector<char> data;
  LONG status = RegQueryValueExA(key, "Administrators", nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && type == REG_MULTI_SZ && size > 0) {
    // Two extra zeroed bytes make sure the list ends in a double NUL even when the stored data
    // lacks one.
    data.resize(size + 2);
    status = RegQueryValueExA(key, "Administrators", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_MULTI_SZ || data.empty()) return FALSE;
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
  };
  const std::string user = lower(platform::CurrentUser());
  // The walk stops at the value's size or at the empty entry that ends the list.
  for (std::size_t at = 0; at < size && data[at] != '\0';) {
    std::string name(&data[at]);
    at += name.size() + 1;
    if (const auto slash = name.rfind('\\'); slash != std::string::npos) name.erase(0, slash + 1);
    if (lower(name) == user) return TRUE;
  }
  return FALSE;
}

}  // namespace win
