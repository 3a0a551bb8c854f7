// The print service's side as the platform library reaches it: the platform
// loads this module (libSparloCups.so beside itself) on the first call that
// needs the print service, so programs that never print do not map libcups
// and its dependencies. Nothing throws across: a call that fails returns
// false with the last error set and says why in `why`.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/cups/destinations.h"
#include "platform/cups/jobs.h"

namespace platform::cups {

struct Bridge {
  unsigned version;
  bool (*list)(std::vector<Destination>& out, std::string& why);
  // true with nullopt when the scheduler has no such destination.
  bool (*find)(const std::string& name, std::optional<Destination>& out, std::string& why);
  bool (*device)(const std::string& name, DeviceDescription& out, std::string& why);
  // Submits the PDF and follows the job; false unless it completed.
  bool (*print)(const JobSettings& settings, int fd, JobOutcome& out, std::string& why);
};

constexpr unsigned kBridgeVersion = 1;
inline constexpr char kBridgeLibraryFile[] = "libSparloCups.so";
inline constexpr char kBridgeExport[] = "SparloCupsBridge";

}  // namespace platform::cups
