/*
 * Reads the string value DatabasePassword under the product's machine key. It falls back to the
 * built-in default when the key or value is missing, is not REG_SZ, is empty or is larger than
 * 4096 bytes.
 */
#include "dbsetup/database_password.h"

#include "dbsetup/schema_files.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace dbsetup {

std::string DatabasePassword(const std::string& vendor, const std::string& product) {
  std::string password;
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + vendor + "\\" + product).c_str(), 0, win::KEY_READ,
                         &key) == win::ERROR_SUCCESS) {
    win::DWORD type = 0, size = 0;
    // The first query only asks for type and size; the second reads into a buffer of that size.
    if (win::RegQueryValueExA(key, "DatabasePassword", nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS &&
        type == win::REG_SZ && size > 0 && size <= 4096) {
      std::string data(size, '\0');
      // c_str() cuts at the first NUL, dropping the terminator counted in size.
      if (win::RegQueryValueExA(key, "DatabasePassword", nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()),
                                &size) == win::ERROR_SUCCESS)
        password = data.c_str();
    }
    win::RegCloseKey(key);
  }
  return password.empty() ? kDefaultDatabasePassword : password;
}

}  // namespace dbsetup
