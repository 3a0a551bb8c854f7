/*
 * Decides whether the current user is an administrator by reading a list of user names from a
 * REG_MULTI_SZ value under HKEY_LOCAL_MACHINE. Administrators reads the list, and Lists matches a
 * user against it without case after dropping any domain prefix. The two public checks differ only
 * when the list is missing: IsUserAnAdmin then answers FALSE, and IsMachineAdministrator answers
 * true.
 */
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace {

using namespace win;

// HKLM\SOFTWARE\Tovik\Platform "Administrators" (REG_MULTI_SZ); nullopt when
// the machine keeps no such list.
std::optional<std::vector<std::string>> Administrators() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  std::vector<char> data;
  // The first query passes no buffer, only to learn the size. The buffer then gets two extra zero
  // bytes, so parsing stops even if the stored terminators are absent.
  LONG status = RegQueryValueExA(key, "Administrators", nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && type == REG_MULTI_SZ && size > 0) {
    data.resize(size + 2);
    status = RegQueryValueExA(key, "Administrators", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_MULTI_SZ) return std::nullopt;
  std::vector<std::string> names;
  // Names are taken one after another until an empty string, the byte count read, or the end of
  // the buffer. A zero-size value gives an empty list, which matches nobody.
  for (std::size_t at = 0; at < size && at < data.size() && data[at] != '\0';) {
    std::string name(&data[at]);
    at += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// A name compares without case, and "DOMAIN\user" names the user.
bool Lists(const std::vector<std::string>& names, const std::string& user) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
  };
  const std::string wanted = lower(user);
  for (std::string name : names) {
    // Only the listed name loses its prefix: "WORK\\Ops" matches user "ops". Lowering changes only
    // ASCII letters.
    if (const auto slash = name.rfind('\\'); slash != std::string::npos) name.erase(0, slash + 1);
    if (lower(name) == wanted) return true;
  }
  return false;
}

}  // namespace

namespace win {

// The machine's administrators are the users its registry lists.
BOOL IsUserAnAdmin() {
  const auto names = Administrators();
  return names && Lists(*names, platform::CurrentUser()) ? TRUE : FALSE;
}

}  // namespace win

namespace platform {

bool IsMachineAdministrator() {
  const auto names = Administrators();
  // With no list every user counts as a machine administrator; with a list, even an empty one,
  // only the users it names count.
  return !names || Lists(*names, CurrentUser());
}

}  // namespace platform
