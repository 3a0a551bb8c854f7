/*
 * Finds the first readable stdbuf library among known paths. It then rebuilds the environment
 * block so that LD_PRELOAD ends with that library and _STDBUF_O holds the requested buffer size.
 */
#include "platform/child_output_buffer.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "environment_block.h"

namespace platform {
namespace {

// Where Debian and other systems keep coreutils' stdbuf library.
constexpr const char* kStdbufLibraries[] = {"/usr/libexec/coreutils/libstdbuf.so", "/usr/lib/coreutils/libstdbuf.so"};
constexpr const char kPreload[] = "LD_PRELOAD=";
constexpr const char kOutputBuffer[] = "_STDBUF_O=";

bool Names(const std::string& entry, const char* prefix) { return entry.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

bool AddChildOutputBuffer(std::string& environment, std::size_t bytes) {
  const char* library = nullptr;
  for (const char* candidate : kStdbufLibraries) {
    if (access(candidate, R_OK) != 0) continue;
    library = candidate;
    break;
  }
  // A zero size is refused like a missing library, leaving the block as it was.
  if (library == nullptr || bytes == 0) return false;
  // Libraries the block preloads already stay, ahead of this one; an older
  // buffer size goes.
  std::string preload = library;
  std::string block;
  for (const std::string& entry : win::EnvironmentEntries(environment.c_str())) {
    if (Names(entry, kPreload)) {
      const std::string earlier = entry.substr(std::strlen(kPreload));
      // An earlier non-empty value stays in front; for example, LD_PRELOAD=/a.so becomes
      // /a.so:<library>. An empty value is dropped.
      if (!earlier.empty()) preload = earlier + ":" + preload;
    } else if (!Names(entry, kOutputBuffer)) {
      block.append(entry).push_back('\0');
    }
  }
  block.append(kPreload).append(preload).push_back('\0');
  block.append(kOutputBuffer).append(std::to_string(bytes)).push_back('\0');
  // The rebuilt block ends with the last entry's zero byte; the string's own terminator, as c_str
  // gives it, supplies the block's final zero.
  environment = std::move(block);
  return true;
}

}  // namespace platform
