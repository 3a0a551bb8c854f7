/*
 * Finds the running program's file and folder through /proc/self/exe, and the folder of the binary
 * holding this code through dladdr.
 */
#include "process_self.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace win {

std::string ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink writes no terminating NUL, so the returned length bounds the copy. Failure gives an
  // empty path.
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string ProgramFolder() {
  std::string path = ProgramPath();
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string PlatformFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&PlatformFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace win
