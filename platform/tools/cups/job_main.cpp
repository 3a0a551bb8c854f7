// tovik-sparlo-job --as=user|service|claimed|self [--settle] JOB-ID USER TITLE COPIES OPTIONS [FILE]:
// one job of the CUPS queue Tovik_Sparlo (its copies already laid out in the
// document by the queue's filters) printed on the virtual printer, as
// `spool print` prints one: the port thread of the job, in this process. The
// queue's backend starts it in the machine root of the installation, as the
// job's user (SPARLO_USER) or the print service account. CUPS is the queue
// users see: a job that fails here is removed again (CUPS keeps it aborted and
// restarts it), a cancel from CUPS (SIGTERM) cancels the job here.
//
// The CUPS job and the target printer's job it hands its document to are one
// job (print_handover.h): a run of a CUPS job that handed its document over
// before (a restart, a scheduler's restart) follows that document instead
// of printing again, a run whose processor ended after the hand-over follows
// it to its end, and --settle (the backend's, when a run of this program was
// killed) does only that: the CUPS job ends completed when the document
// printed, and failed or cancelled when nothing of it did.
#include <pwd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cancel_on_signal.h"
#include "cups_job_settings.h"
#include "cups_road.h"
#include "platform/errors.h"
#include "platform/cups/job_options.h"
#include "platform/machine_root.h"
#include "platform/print_handover.h"
#include "platform/printable_text.h"
#include "platform/registry.h"
#include "platform/session_environment.h"
#include "platform/user_profile.h"
#include "platform/spooler.h"
#include "spool_document.h"

using namespace win;
using namespace cups_road;
namespace ps = platform::print_service;

namespace {

// The reason CUPS shows and logs for the job: printable text only (a
// reason may quote the job's own bytes).
int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", platform::PrintableText(message, platform::kMostMessageBytes).c_str());
  return kBackendFailed;
}

struct Arguments {
  std::string as;
  bool settle = false;  // follow the document handed over, print nothing
  int job = 0;
  std::string user;
  std::string title;
  std::string options;
  std::string file;  // empty: standard input
};

bool Number(const char* text, unsigned long low, unsigned long high, unsigned long& out) {
  const char* end = text + std::strlen(text);
  auto [stop, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && stop == end && out >= low && out <= high;
}

bool Parse(int argc, char** argv, Arguments& a, std::string& why) {
  if (argc < 7 || argc > 9 || std::strncmp(argv[1], "--as=", 5) != 0) {
    why = "usage: tovik-sparlo-job --as=user|service|claimed|self [--settle] job-id user title copies options [file]";
    return false;
  }
  a.as = argv[1] + 5;
  a.settle = std::strcmp(argv[2], "--settle") == 0;
  if (a.settle) --argc, ++argv;
  if (argc < 7 || argc > 8) return why = "usage: tovik-sparlo-job: too many arguments", false;
  unsigned long number = 0;
  if (a.as != kAsUser && a.as != kAsService && a.as != kAsClaimed && a.as != kAsSelf)
    return why = "unknown identity " + a.as, false;
  if (!Number(argv[2], 1, 0x7FFFFFFF, number)) return why = std::string("no job id: ") + argv[2], false;
  a.job = static_cast<int>(number);
  a.user = argv[3];
  if (a.user.empty()) return why = "the job has no user", false;
  a.title = argv[4];
  // argv[5], the copies: the queue's filters laid them out in the document.
  a.options = argv[6];
  if (argc == 8) a.file = argv[7];
  return true;
}

bool HasLocalAccount(const std::string& user) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  return ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
}

// The key of a port among its monitor's keys, as the port monitor reads
// its settings: Monitors\<monitor>\Ports\<port>, under the name the
// monitor was added with (its ports report the monitor's description instead).
std::string PortKey(const std::string& port) {
  const std::string monitors = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";
  DWORD needed = 0, count = 0;
  EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &count)) return {};
  for (DWORD i = 0; i < count; ++i) {
    const char* monitor = reinterpret_cast<const MONITOR_INFO_1A*>(buffer.data())[i].pName;
    if (monitor == nullptr) continue;
    const std::string key = monitors + monitor + "\\Ports\\" + port;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    RegCloseKey(opened);
    return key;
  }
  return {};
}

// The virtual printer's port.
std::string VirtualPrinterPort() {
  HANDLE printer = nullptr;
  std::string name = kVirtualPrinter;
  if (!OpenPrinterA(name.data(), &printer, nullptr))
    throw std::runtime_error("the virtual printer " + name + " is not installed in " + platform::MachineRoot());
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  const bool read = needed > 0 && GetPrinterA(printer, 2, info.data(), needed, &needed);
  ClosePrinter(printer);
  const char* portName = read ? reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pPortName : nullptr;
  if (portName == nullptr) throw std::runtime_error("cannot read the virtual printer " + name);
  return portName;
}

// The port's RunAsUser as the port monitor reads it: a number, or 1 when the
// port stores none.
DWORD PortRunAsUser(const std::string& port) {
  DWORD value = 1, type = 0, size = sizeof value;
  const std::string path = PortKey(port);
  HKEY key = nullptr;
  if (path.empty() || RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  DWORD stored = 0;
  if (RegQueryValueExA(key, "RunAsUser", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof stored)
    value = stored;
  RegCloseKey(key);
  return value;
}

// A failed job waits in CUPS, which restarts it; here it leaves the queue.
void RemoveJob(DWORD job) {
  HANDLE printer = nullptr;
  std::string name = kVirtualPrinter;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return;
  SetJobA(printer, job, 0, nullptr, JOB_CONTROL_CANCEL);
  ClosePrinter(printer);
}

// The CUPS job's key for its hand-over: its id and its job-uuid.
std::string IncomingJobOf(const Arguments& a) {
  const auto options = platform::cups::ParseJobOptions(a.options);
  const auto uuid = options.find("job-uuid");
  return uuid == options.end() ? std::string() : ps::IncomingJobKey(a.job, uuid->second);
}

// What is left of the document on standard input is not needed: read to its
// end, so that the queue's filters end as they should.
void Drain(std::FILE* in) {
  char buffer[65536];
  while (std::fread(buffer, 1, sizeof buffer, in) > 0) {
  }
}

// The job's end by its document at the target printer, once that has ended.
int EndByHandOver(const ps::HandOverStatus& status, CancelOnSignal& cancel, const std::string& failure) {
  if (status.state == ps::HandOver::Completed) return kBackendOk;
  if (cancel.Requested()) return kBackendCancel;
  // Whether it printed is learnt when the job runs again; a record that
  // cannot be read at all is a fault of the installation.
  if (status.state == ps::HandOver::Unknown && status.job == 0) return Fail(status.reason);
  if (status.state == ps::HandOver::Unknown) {
    Fail("whether job " + std::to_string(status.job) + " on " + status.printer + " printed cannot be learnt now: " +
         status.reason);
    return kBackendRetry;
  }
  return Fail(failure.empty() ? status.reason : failure);
}

int Run(const Arguments& a, CancelOnSignal& cancel) {
  DWORD runAsUser = 1;
  try {
    runAsUser = PortRunAsUser(VirtualPrinterPort());
  } catch (const std::runtime_error&) {
    // The spooler keeps this account's jobs in its profile folder: one it
    // cannot use is the reason to tell.
    platform::UserProfileFolder(platform::ProfileUser());
    throw;
  }
  if (a.as == kAsUser && runAsUser == 0) return kRunAsServiceAccount;
  if (a.as == kAsClaimed && runAsUser != 0)
    return Fail("the print service did not authenticate " + a.user +
                ", the user this job names, and Tovik Sparlo runs a job as its user only when the print service "
                "has checked who sent it (the queue's operation policy \"" + kQueuePolicy + "\" has it check)");
  if (a.as == kAsService && runAsUser != 0 && !HasLocalAccount(a.user))
    return Fail("the user " + a.user + " has no account on this computer, and Tovik Sparlo runs each job as its user");
  // The job's settings, logs and output have their place in this account's
  // profile folder where users have one: say plainly why not, if not.
  try {
    platform::UserProfileFolder(platform::ProfileUser());
  } catch (const std::runtime_error& e) {
    return Fail(e.what());
  }
  // The per-job dialog belongs on the desktop of the job's user.
  if (a.as == kAsUser || a.as == kAsSelf) platform::AdoptSessionEnvironment();

  std::FILE* in = a.file.empty() ? stdin : std::fopen(a.file.c_str(), "rb");
  if (in == nullptr) return Fail("cannot open " + a.file);
  const std::string incoming = IncomingJobOf(a);
  if (!incoming.empty()) {
    ps::SetIncomingJob(incoming);
    ps::BeginHandOverAttempt(incoming);
    cancel.Watch(incoming, a.job);
    // A document this job handed over before is its print: followed to its
    // end, not printed again.
    ps::HandOverStatus before = ps::LookAtHandOver(incoming);
    if (a.settle || before.state == ps::HandOver::Held || before.state == ps::HandOver::Printing)
      before = ps::FollowHandOver(incoming);
    if (a.settle || before.state == ps::HandOver::Completed || before.state == ps::HandOver::Unknown ||
        cancel.Requested()) {
      Drain(in);
      if (in != stdin) std::fclose(in);
      const bool nothing = a.settle && before.state == ps::HandOver::None;
      return EndByHandOver(before, cancel, nothing ? "nothing of the job was handed over" : "");
    }
  } else if (a.settle) {
    return Fail("the job has no identity to settle it by");
  }

  const CupsJobSettings settings = ReadCupsJobSettings(a.options);
  spool::DocumentRequest request;
  request.printer = kVirtualPrinter;
  request.document = a.title;
  request.paperSize = settings.paperSize;
  request.defaultPaper = settings.defaultPaper;
  request.orientation = settings.orientation;
  const spool::DocumentOutcome outcome = spool::PrintDocument(
      request, in, a.file.empty() ? "the document" : a.file, [&cancel](DWORD job) { cancel.Started(job); });
  if (in != stdin) std::fclose(in);
  if (outcome.result == spool::DocumentResult::Printed && !cancel.Requested()) return kBackendOk;
  if (outcome.result == spool::DocumentResult::Failed) RemoveJob(outcome.job);
  // However the processor ended, a document it handed over decides: printed,
  // the job printed (a cancel came too late); still at the target, it is
  // followed to its end.
  if (!incoming.empty()) {
    ps::HandOverStatus handedOver = ps::LookAtHandOver(incoming);
    if (handedOver.state == ps::HandOver::Held || handedOver.state == ps::HandOver::Printing)
      handedOver = ps::FollowHandOver(incoming);
    if (handedOver.state != ps::HandOver::None)
      return EndByHandOver(handedOver, cancel, handedOver.state == ps::HandOver::NotPrinted ? outcome.reason : "");
  }
  if (cancel.Requested()) return kBackendCancel;
  switch (outcome.result) {
    case spool::DocumentResult::Printed: return kBackendOk;
    case spool::DocumentResult::Cancelled: return kBackendCancel;
    case spool::DocumentResult::Failed:
    case spool::DocumentResult::NotSpooled: break;
  }
  return Fail(outcome.reason);
}

}  // namespace

int main(int argc, char** argv) {
  CancelOnSignal cancel;  // first, so that every thread leaves the signals to it
  Arguments arguments;
  std::string why;
  if (!Parse(argc, argv, arguments, why)) return Fail(why);
  try {
    return Run(arguments, cancel);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
