#include "companion_library.h"

#include <dlfcn.h>

#include "process_self.h"

namespace platform {

const void* LoadCompanionTable(const char* file, const char* exportName, unsigned version, std::string& problem) {
  const std::string path = win::PlatformFolder() + "/" + file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    problem = why != nullptr ? why : path + ": cannot be loaded";
    return nullptr;
  }
  using Get = const void* (*)();
  const auto get = reinterpret_cast<Get>(dlsym(handle, exportName));
  const void* table = get != nullptr ? get() : nullptr;
  if (table == nullptr) {
    problem = path + ": no export " + exportName;
  } else if (*static_cast<const unsigned*>(table) != version) {
    problem = path + ": a library of another version";
    table = nullptr;
  }
  if (table == nullptr) dlclose(handle);
  return table;
}

}  // namespace platform
