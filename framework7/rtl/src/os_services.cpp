/*
 * Wraps the platform calls the run time needs: module and folder paths, machine registry strings,
 * shell launching, thread locale data and window message registration. OsServices returns the
 * replacement installed by SetOsServices when there is one, otherwise a default instance, so every
 * caller goes through whichever instance is current. The module and system folder calls treat a
 * result that fills the buffer as failure and return empty text.
 */
#include "framework7/rtl/os_services.h"

#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/window_message.h"

namespace fw7 {

namespace {
COsServices* installed = nullptr;
}  // namespace

// The platform has no shell service yet: until it has, the shell opens nothing.
std::string COsServices::ModuleFileName() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::DWORD n = win::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A count equal to the buffer size means the path was cut off, which yields an empty string
  // rather than a truncated path.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool COsServices::GetFolderPath(int csidl, std::string& path) {
  char buffer[win::MAX_PATH * 4] = {};
  if (win::SHGetFolderPathA(nullptr, csidl, nullptr, win::SHGFP_TYPE_CURRENT, buffer) != win::S_OK) return false;
  path = buffer;
  return true;
}

std::string COsServices::SystemFolder() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::UINT n = win::GetSystemDirectoryA(buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool COsServices::ReadMachineString(const std::string& key, const std::string& valueName, std::string& value) {
  win::HKEY handle = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, key.c_str(), 0, win::KEY_READ, &handle) != win::ERROR_SUCCESS)
    return false;
  win::DWORD type = 0, size = 0;
  // The first query asks only for the size and type, and any type other than a string or an
  // expandable string fails.
  bool ok = win::RegQueryValueExA(handle, valueName.c_str(), nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS &&
            (type == win::REG_SZ || type == win::REG_EXPAND_SZ);
  if (ok) {
    std::string data(size, '\0');
    ok = win::RegQueryValueExA(handle, valueName.c_str(), nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()),
                               &size) == win::ERROR_SUCCESS;
    // The stored size may include a terminator, so the text is cut at the first null byte.
    if (ok) value = data.substr(0, data.find('\0'));
  }
  // Every path after a successful open reaches this line, so the key handle is released.
  win::RegCloseKey(handle);
  return ok;
}

int COsServices::ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                              bool hidden) {
  auto result = win::ShellExecuteA(nullptr, verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                                   parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                                   hidden ? win::SW_HIDE : win::SW_SHOWNORMAL);
  // Returns the handle that ShellExecuteA gives back as an integer status code.
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(result));
}

std::uint32_t COsServices::ThreadLocale() { return win::GetThreadLocale(); }

bool COsServices::GetLocaleInfo(std::uint32_t lcid, std::uint32_t type, std::string& text) {
  // A first call with no buffer returns the length including the terminator, and the second call
  // must write exactly that many characters.
  const int n = win::GetLocaleInfoA(lcid, type, nullptr, 0);
  if (n < 1) return false;
  std::string data(std::size_t(n), '\0');
  if (win::GetLocaleInfoA(lcid, type, data.data(), n) != n) return false;
  data.pop_back();  // the terminator
  text = data;
  return true;
}

unsigned COsServices::RegisterWindowMessage(const std::string& name) { return win::RegisterWindowMessageA(name.c_str()); }

COsServices& OsServices() {
  static COsServices defaults;
  return installed ? *installed : defaults;
}

// Returns the previous instance so a caller can restore it; passing null brings back the defaults.
COsServices* SetOsServices(COsServices* services) {
  COsServices* previous = installed;
  installed = services;
  return previous;
}

}  // namespace fw7
