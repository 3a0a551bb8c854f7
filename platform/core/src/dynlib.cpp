// Loadable libraries on dlopen: a Windows library name "X.dll" (or "X") is
// the file "libX.so"; a name without a folder is looked for beside the
// calling program first, then by the dynamic loader's own search.
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/errors.h"
#include "process_self.h"

namespace win {

struct ModuleObject {
  void* handle = nullptr;     // dlopen's
  link_map* map = nullptr;    // the loader's record of the file
  std::string path;           // full path of the file
  unsigned loads = 0;         // LoadLibraryA calls not yet freed
};

namespace {

struct ModuleTable {
  std::mutex mutex;
  std::map<void*, ModuleObject*> byHandle;
};
ModuleTable& Modules() {
  static auto* table = new ModuleTable;  // never destroyed: libraries may be freed during exit
  return *table;
}

// The live module behind an HMODULE, or null; table's mutex held.
ModuleObject* FindModule(HMODULE module) {
  for (const auto& [handle, object] : Modules().byHandle)
    if (object == module) return object;
  return nullptr;
}

// The module object of a loader handle, made on first sight; table's mutex held.
ModuleObject* ModuleOfHandle(void* handle) {
  auto& table = Modules();
  if (auto it = table.byHandle.find(handle); it != table.byHandle.end()) return it->second;
  auto object = std::make_unique<ModuleObject>();
  object->handle = handle;
  dlinfo(handle, RTLD_DI_LINKMAP, &object->map);
  if (object->map != nullptr && object->map->l_name != nullptr && *object->map->l_name != '\0') {
    char full[PATH_MAX];
    object->path = realpath(object->map->l_name, full) ? full : object->map->l_name;
  } else {
    object->path = ProgramPath();  // the program itself has no name in the loader's list
  }
  table.byHandle[handle] = object.get();
  return object.release();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

void SetLoadError(const std::string& attempted) {
  const char* message = dlerror();
  std::string text = message ? message : "";
  if (attempted.find('/') != std::string::npos && !Exists(attempted))
    SetLastError(ERROR_MOD_NOT_FOUND);
  else if (text.find("undefined symbol") != std::string::npos)
    SetLastError(ERROR_PROC_NOT_FOUND);  // what Windows says for a missing import
  else if (text.find("cannot open shared object file") != std::string::npos)
    SetLastError(ERROR_MOD_NOT_FOUND);  // the library or one it needs
  else
    SetLastError(ERROR_BAD_FORMAT);
}

}  // namespace

std::string LibraryFileName(const std::string& windowsName) {
  auto slash = windowsName.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : windowsName.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? windowsName : windowsName.substr(slash + 1);
  if (file.empty() || file.ends_with(".so") || file.find(".so.") != std::string::npos) return windowsName;
  if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0) file.resize(file.size() - 4);
  return folder + "lib" + file + ".so";
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  try {
    std::string file = LibraryFileName(fileName);
    if (file.find('/') == std::string::npos) {
      // Beside the program, then beside the platform library itself (the
      // system's own libraries live there). The second look does by hand what
      // the platform's run path would do, which sanitizer builds bypass.
      for (const std::string& folder : {ProgramFolder(), PlatformFolder()}) {
        std::string beside = folder + "/" + file;
        if (!folder.empty() && Exists(beside)) {
          file = beside;
          break;
        }
      }
    }
    // Not under the table's mutex: a library's initialisers may call us.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      SetLoadError(file);
      return nullptr;
    }
    auto& table = Modules();
    std::lock_guard lock(table.mutex);
    ModuleObject* module = ModuleOfHandle(handle);
    ++module->loads;
    return module;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL FreeLibrary(HMODULE module) {
  void* handle;
  {
    auto& table = Modules();
    std::lock_guard lock(table.mutex);
    ModuleObject* object = FindModule(module);
    if (object == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (object->loads == 0) return TRUE;  // only looked up, never loaded by us
    handle = object->handle;
    if (--object->loads == 0) {
      table.byHandle.erase(handle);
      delete object;
    }
  }
  dlclose(handle);  // a library's finalisers may call us
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  auto& table = Modules();
  std::lock_guard lock(table.mutex);
  ModuleObject* object = FindModule(module);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports are found by name; an ordinal (a "name" below 0x10000) is not supported.
  if (reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(object->handle, procName);
  // dlsym also searches the libraries the module needs; Windows only its own exports.
  Dl_info info{};
  link_map* owner = nullptr;
  if (symbol == nullptr || dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner != object->map) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (module == nullptr) {
    path = ProgramPath();
  } else {
    auto& table = Modules();
    std::lock_guard lock(table.mutex);
    ModuleObject* object = FindModule(module);
    if (object == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = object->path;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    // Cut to the buffer, terminated; Windows then answers the buffer's size.
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  try {
    auto& table = Modules();
    std::lock_guard lock(table.mutex);
    const bool isProgram = map->l_name == nullptr || *map->l_name == '\0';
    // A handle of the loaded file without loading it once more.
    void* handle = dlopen(isProgram ? nullptr : map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    dlclose(handle);
    return ModuleOfHandle(handle);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace win
