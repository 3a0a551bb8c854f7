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
  // A job's calls, each as the job's user (`settings.user`, `user`): only
  // its owner may release or cancel it.
  bool (*submit)(const JobSettings& settings, int fd, bool held, const JobCreated& created, int& id,
                 std::string& why);
  bool (*release)(const std::string& user, int id, std::string& why);
  bool (*look)(const std::string& user, int id, JobStatus& out, std::string& why);
  // Follows the job until it ends; true however it ended.
  bool (*follow)(const std::string& user, int id, JobOutcome& out, std::string& why);
  bool (*cancel)(const std::string& user, int id, std::string& why);
  bool (*printer)(const std::string& name, PrinterStatus& out, std::string& why);
  bool (*openJobs)(const std::string& user, const std::string& printer, std::vector<JobIdentity>& out,
                   std::string& why);
};

constexpr unsigned kBridgeVersion = 5;
inline constexpr char kBridgeLibraryFile[] = "libSparloCups.so";
inline constexpr char kBridgeExport[] = "SparloCupsBridge";

}  // namespace platform::cups
