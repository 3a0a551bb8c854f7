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

bool Submit(const JobSettings& settings, int fd, bool held, const JobCreated& created, int& id, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser user(settings.user);
    id = SubmitPdf(settings, fd, held, created);
  });
}

bool Release(const std::string& user, int id, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser as(user);
    ReleaseJob(id);
  });
}

bool Look(const std::string& user, int id, JobStatus& out, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser as(user);
    out = LookAtJob(id);
  });
}

bool Follow(const std::string& user, int id, JobOutcome& out, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser as(user);
    out = FollowJob(id);
  });
}

bool Cancel(const std::string& user, int id, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser as(user);
    CancelJob(id);
  });
}

bool Printer(const std::string& name, PrinterStatus& out, std::string& why) {
  return Guarded(why, [&] { out = LookAtPrinter(name); });
}

bool OpenJobs(const std::string& user, const std::string& printer, std::vector<JobIdentity>& out, std::string& why) {
  return Guarded(why, [&] {
    RequestingUser as(user);
    out = OpenJobsAt(printer);
  });
}

const Bridge kBridge{kBridgeVersion, List, Find, Device, Submit, Release, Look, Follow, Cancel, Printer, OpenJobs};

}  // namespace

}  // namespace platform::cups

extern "C" const void* SparloCupsBridge() { return &platform::cups::kBridge; }
