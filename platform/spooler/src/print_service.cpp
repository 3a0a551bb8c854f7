#include "print_service.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "companion_library.h"
#include "platform/cups/bridge.h"
#include "platform/cups/out_of_reach.h"
#include "platform/errors.h"
#include "platform/print_handover.h"
#include "spooler_error.h"

namespace platform::print_service {

using namespace win;

namespace {

// A scheduler out of reach is said once a process: the registry's printers
// still serve.
void ReportUnreachable(const std::string& why) {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fprintf(stderr, "the print service's printers are unavailable: %s\n", why.c_str());
}

// A print service out of reach is waited for (out_of_reach.h: a restart
// costs nothing) where nobody waits for the answer: in a process that
// prints for one of its jobs. Elsewhere a person waits, and learns it at
// once.
template <class Call>
bool AskPrintService(Call&& call) {
  if (IncomingJob().empty()) return call();
  return cups::WhileOutOfReachSaid(call);
}

}  // namespace

const cups::Bridge* LoadedBridge() {
  static std::once_flag once;
  static const cups::Bridge* bridge = nullptr;
  std::call_once(once, [] {
    std::string problem;
    bridge = LoadCompanion<cups::Bridge>(cups::kBridgeLibraryFile, cups::kBridgeExport, cups::kBridgeVersion, problem);
    if (bridge == nullptr) std::fprintf(stderr, "the print service's printers are unavailable: %s\n", problem.c_str());
  });
  return bridge;
}

std::vector<Destination> Printers() {
  const cups::Bridge* bridge = LoadedBridge();
  std::vector<Destination> printers;
  std::string why;
  if (bridge != nullptr && !AskPrintService([&] { return bridge->list(printers, why); })) {
    ReportUnreachable(why);
    printers.clear();
  }
  return printers;
}

std::optional<Destination> Printer(const std::string& name) {
  const cups::Bridge* bridge = LoadedBridge();
  std::optional<Destination> printer;
  std::string why;
  // A printer it has none of is no failure; anything else is said as it is.
  if (bridge != nullptr && !AskPrintService([&] { return bridge->find(name, printer, why); })) {
    const DWORD error = GetLastError();
    if (cups::OutOfReach(error)) ReportUnreachable(why);
    spooler::Fail(error, why);
  }
  return printer;
}

DeviceDescription Device(const std::string& name) {
  const cups::Bridge* bridge = LoadedBridge();
  if (bridge == nullptr) spooler::Fail(ERROR_MOD_NOT_FOUND, "the print service's module cannot be loaded");
  DeviceDescription device;
  std::string why;
  // The printer was there a moment ago: it is waited for everywhere.
  if (!cups::WhileOutOfReachSaid([&] { return bridge->device(name, device, why); })) spooler::Fail(GetLastError(), why);
  return device;
}

bool PrintPdf(const cups::JobSettings& settings, int fd, std::string& why) {
  if (const std::string key = IncomingJob(); !key.empty()) return HandOverPdf(key, settings, fd, why);
  const cups::Bridge* bridge = LoadedBridge();
  if (bridge == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  int id = 0;
  cups::JobOutcome outcome;
  if (bridge->submit(settings, fd, false, {}, id, why) && bridge->follow(settings.user, id, outcome, why)) {
    if (outcome.end == cups::JobEnd::Completed) return true;
    const std::string message = outcome.message.empty() ? "" : ": " + outcome.message;
    if (outcome.end == cups::JobEnd::Cancelled) {
      why = "job " + std::to_string(id) + " on " + settings.printer + " was cancelled" + message;
      SetLastError(ERROR_PRINT_CANCELLED);
    } else {
      why = "the printer " + settings.printer + " could not print job " + std::to_string(id) + message;
      SetLastError(ERROR_GEN_FAILURE);
    }
  }
  const DWORD error = GetLastError();
  std::fprintf(stderr, "%s\n", why.c_str());
  SetLastError(error);
  return false;
}

}  // namespace platform::print_service
