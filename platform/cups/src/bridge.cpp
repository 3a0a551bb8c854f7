// The table the platform library fetches when it loads this module.
#include "platform/cups/bridge.h"

#include "connection.h"
#include "platform/cups/cups_error.h"
#include "platform/errors.h"

namespace platform::cups {

using namespace win;

namespace {

template <class Work>
bool Guarded(std::string& why, Work&& work) {
  try {
    work();
    return true;
  } catch (const CupsError& e) {
    why = e.what();
    SetLastError(e.Code());
  } catch (const std::bad_alloc&) {
    why = "out of memory";
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception& e) {
    why = e.what();
    SetLastError(ERROR_GEN_FAILURE);
  }
  return false;
}

bool List(std::vector<Destination>& out, std::string& why) {
  return Guarded(why, [&] { out = ListDestinations(); });
}

bool Find(const std::string& name, std::optional<Destination>& out, std::string& why) {
  return Guarded(why, [&] { out = FindDestination(name); });
}

bool Device(const std::string& name, DeviceDescription& out, std::string& why) {
  return Guarded(why, [&] { out = DestinationDevice(name); });
}

bool Print(const JobSettings& settings, int fd, JobOutcome& out, std::string& why) {
  bool completed = false;
  const bool followed = Guarded(why, [&] {
    // The job's user follows it too: only its owner may cancel it.
    RequestingUser user(settings.user);
    out = FollowJob(SubmitPdf(settings, fd));
    switch (out.end) {
      case JobEnd::Completed: completed = true; break;
      case JobEnd::Cancelled:
        throw CupsError(ERROR_PRINT_CANCELLED, "job " + std::to_string(out.id) + " on " + settings.printer +
                                                   " was cancelled" + (out.message.empty() ? "" : ": " + out.message));
      case JobEnd::Aborted:
        throw CupsError(ERROR_GEN_FAILURE, "the printer " + settings.printer + " could not print job " +
                                               std::to_string(out.id) +
                                               (out.message.empty() ? "" : ": " + out.message));
    }
  });
  return followed && completed;
}

const Bridge kBridge{kBridgeVersion, List, Find, Device, Print};

}  // namespace

}  // namespace platform::cups

extern "C" const void* SparloCupsBridge() { return &platform::cups::kBridge; }
