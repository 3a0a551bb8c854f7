#include "platform/child_output_buffer.h"

#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// Where Debian and other systems keep coreutils' stdbuf library.
constexpr const char* kStdbufLibraries[] = {"/usr/libexec/coreutils/libstdbuf.so", "/usr/lib/coreutils/libstdbuf.so"};
constexpr const char kPreload[] = "LD_PRELOAD=";
constexpr const char kOutputBuffer[] = "_STDBUF_O=";

// The entry that starts with `prefix` (NAME=): its offset, or npos.
std::size_t FindEntry(const std::string& block, const char* prefix) {
  for (std::size_t at = 0; at < block.size();) {
    const std::size_t end = block.find('\0', at);
    if (block.compare(at, std::strlen(prefix), prefix) == 0) return at;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string::npos;
}

// Puts NAME=value in place of an entry of that name, or at the end.
void SetEntry(std::string& block, const char* prefix, const std::string& value) {
  const std::size_t at = FindEntry(block, prefix);
  if (at != std::string::npos) {
    const std::size_t end = block.find('\0', at);
    block.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  block.append(prefix).append(value).push_back('\0');
}

}  // namespace

bool AddChildOutputBuffer(std::string& environment, std::size_t bytes) {
  const char* library = nullptr;
  for (const char* candidate : kStdbufLibraries) {
    if (access(candidate, R_OK) != 0) continue;
    library = candidate;
    break;
  }
  if (library == nullptr || bytes == 0) return false;
  // Libraries the block preloads already stay, ahead of this one.
  std::string preload = library;
  const std::size_t at = FindEntry(environment, kPreload);
  if (at != std::string::npos) {
    const std::size_t start = at + std::strlen(kPreload);
    const std::string earlier = environment.substr(start, environment.find('\0', start) - start);
    if (!earlier.empty()) preload = earlier + ":" + preload;
  }
  SetEntry(environment, kPreload, preload);
  SetEntry(environment, kOutputBuffer, std::to_string(bytes));
  return true;
}

}  // namespace platform
