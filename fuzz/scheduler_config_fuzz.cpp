// The reader of a CUPS scheduler's folders from its cups-files.conf and of
// the configuration file its command line names: whatever it accepts is an
// absolute path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scheduler_config.h"

namespace {

void RequireAbsolute(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto folders = setup::FoldersOf(text)) {
    RequireAbsolute(folders->serverBin);
    RequireAbsolute(folders->cache);
    if (folders->serverBin.find('\n') != std::string::npos || folders->cache.find('\n') != std::string::npos)
      std::abort();
  }
  // The same bytes as a command line, its words split at zeros.
  std::vector<std::string> argv;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    argv.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (const auto conf = setup::CupsFilesConfOf(argv)) RequireAbsolute(*conf);
  return 0;
}
