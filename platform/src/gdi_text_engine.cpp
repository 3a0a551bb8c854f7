// Loads the text library once, from the folder this library was loaded from.
#include "gdi_text_engine.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "platform/errors.h"
#include "process_self.h"

namespace win::gdi {

const TextEngine* LoadedTextEngine() {
  static std::once_flag once;
  static const TextEngine* engine = nullptr;
  std::call_once(once, [] {
    const std::string file = PlatformFolder() + "/" + kTextLibraryFile;
    // Never closed: the font caches live as long as the process.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* problem = nullptr;
    if (handle == nullptr) {
      problem = dlerror();
    } else if (auto get = reinterpret_cast<const TextEngine* (*)()>(dlsym(handle, kTextEngineExport)); get == nullptr) {
      problem = "no text engine export";
    } else if (const TextEngine* table = get(); table == nullptr || table->version != kTextEngineVersion) {
      problem = "a text engine of another version";
    } else {
      engine = table;
    }
    if (engine == nullptr && handle != nullptr) dlclose(handle);
    if (engine == nullptr)
      std::fprintf(stderr, "text output unavailable: %s: %s\n", file.c_str(), problem != nullptr ? problem : "");
  });
  if (engine == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return engine;
}

}  // namespace win::gdi
