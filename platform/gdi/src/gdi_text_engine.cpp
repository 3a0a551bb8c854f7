// Loads the text library once, from the folder this library was loaded from.
#include "gdi_text_engine.h"

#include <cstdio>
#include <mutex>

#include "platform/errors.h"
#include "companion_library.h"

namespace win::gdi {

const TextEngine* LoadedTextEngine() {
  static std::once_flag once;
  static const TextEngine* engine = nullptr;
  std::call_once(once, [] {
    // Never closed: the font caches live as long as the process.
    std::string problem;
    engine = platform::LoadCompanion<TextEngine>(kTextLibraryFile, kTextEngineExport, kTextEngineVersion, problem);
    if (engine == nullptr) std::fprintf(stderr, "text output unavailable: %s\n", problem.c_str());
  });
  if (engine == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return engine;
}

}  // namespace win::gdi
