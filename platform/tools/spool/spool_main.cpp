// spool: the spooler from the command line. `spool print` is the port thread
// of one job: it spools the data as a job of the printer and prints it
// through the monitor of the printer's port, in this process.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/linux_account.h"
#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/user_profile.h"
#include "spool_arguments.h"
#include "spool_document.h"

using namespace win;

namespace {

constexpr int kFailed = 1;
constexpr int kCancelled = 2;
constexpr int kUsage = 64;

std::string Reason(DWORD code = GetLastError()) { return platform::ErrorLine(code); }

int Failure(const std::string& what, DWORD code = GetLastError()) {
  std::fprintf(stderr, "spool: %s: %s\n", what.c_str(), Reason(code).c_str());
  return kFailed;
}

// The records of a two-call enumeration, with the buffer their strings live in.
template <class Record>
struct Listing {
  std::vector<unsigned char> buffer;
  DWORD count = 0;
  const Record* begin() const { return reinterpret_cast<const Record*>(buffer.data()); }
  const Record* end() const { return begin() + count; }
};

template <class Record, class Call>
Listing<Record> Enumerate(Call&& call) {
  Listing<Record> listing;
  DWORD needed = 0;
  call(nullptr, 0, &needed, &listing.count);
  listing.buffer.resize(needed);
  if (!call(listing.buffer.data(), needed, &needed, &listing.count)) listing.count = 0;
  return listing;
}

Listing<PRINTER_INFO_2A> Printers() {
  return Enumerate<PRINTER_INFO_2A>([](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, r);
  });
}

const char* Or(const char* s) { return s != nullptr ? s : ""; }

// A folder or a device is no document.
bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// How a job sent to its port ended: 0 printed, kCancelled, or kFailed with
// the reason (the job then waits in the queue with status "error").
int Outcome(HANDLE printer, DWORD job, const std::string& printerName, BOOL printed, DWORD error) {
  if (printed) {
    std::printf("Job %u printed on %s.\n", job, printerName.c_str());
    return 0;
  }
  if (error == ERROR_PRINT_CANCELLED) return std::printf("Job %u was cancelled.\n", job), kCancelled;
  std::fprintf(stderr, "spool: job %u failed: %s\n", job, spool::JobReason(printer, job, error).c_str());
  return kFailed;
}

// In the installation for every user, root prints nothing itself: a job it
// prints runs as its user's Linux account, or as the print service account
// when its user has no account here; root's own job becomes the service
// account's (root's settings are root's alone). `user` then names the job's
// user. False with the reason on standard error.
bool LeaveRootFor(std::string& user) {
  if (::geteuid() != 0 || !platform::InSystemMachineRoot()) return true;
  auto account = platform::LookUpAccount(user.c_str());
  if (!account || account->uid == 0) {
    if (account) user = platform::kPrintServiceAccount;
    account = platform::LookUpAccount(platform::kPrintServiceAccount);
  }
  std::string why = std::string("the print service account ") + platform::kPrintServiceAccount + " does not exist";
  if (account && platform::BecomeAccount(*account, why)) return true;
  std::fprintf(stderr, "spool: %s\n", why.c_str());
  return false;
}

// Whether the job's settings, logs and output have their place (the user's
// profile folder, where users have one); the reason on standard error.
bool HasOwnProfile() {
  try {
    platform::UserProfileFolder(platform::ProfileUser());
    return true;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "spool: %s\n", e.what());
    return false;
  }
}

int Print(const spool::Command& c) {
  if (!c.user.empty() && strcasecmp(c.user.c_str(), platform::CurrentUser().c_str()) != 0 &&
      (!platform::IsMachineAdministrator() || !platform::MayActForOtherUsers())) {
    std::fprintf(stderr, "spool: only an administrator may print for another user (-u %s)\n", c.user.c_str());
    return kFailed;
  }
  std::string user = c.user.empty() ? platform::CurrentUser() : c.user;
  if (!LeaveRootFor(user)) return kFailed;
  setenv("SPARLO_USER", user.c_str(), 1);  // the job runs as its user, as on Windows
  if (!HasOwnProfile()) return kFailed;
  if (!c.file.empty() && !IsReadableFile(c.file)) return Failure("cannot open " + c.file, ERROR_FILE_NOT_FOUND);
  std::FILE* in = c.file.empty() ? stdin : std::fopen(c.file.c_str(), "rb");
  if (in == nullptr) return Failure("cannot open " + c.file, ERROR_FILE_NOT_FOUND);
  spool::DocumentRequest request;
  request.printer = c.printer;
  request.document = c.document;
  if (request.document.empty())
    request.document = c.file.empty() ? "Standard input" : c.file.substr(c.file.find_last_of('/') + 1);
  request.paperSize = c.paperSize;
  request.orientation = c.orientation;
  request.pages = c.pages;
  const std::string inName = c.file.empty() ? std::string("the standard input") : c.file;
  const spool::DocumentOutcome outcome = spool::PrintDocument(request, in, inName, [](DWORD job) {
    std::printf("Job %u\n", job);
    std::fflush(stdout);
  });
  if (in != stdin) std::fclose(in);
  if (!outcome.paper.empty()) std::printf("Paper: %s\n", outcome.paper.c_str());
  switch (outcome.result) {
    case spool::DocumentResult::Printed: return std::printf("Job %u printed on %s.\n", outcome.job, c.printer.c_str()), 0;
    case spool::DocumentResult::Cancelled: return std::printf("Job %u was cancelled.\n", outcome.job), kCancelled;
    case spool::DocumentResult::Failed:
      return std::fprintf(stderr, "spool: job %u failed: %s\n", outcome.job, outcome.reason.c_str()), kFailed;
    case spool::DocumentResult::NotSpooled: break;
  }
  std::fprintf(stderr, "spool: %s\n", outcome.reason.c_str());
  return kFailed;
}

// A job (in error, say) printed again: it runs here, as `print` runs its job.
int Restart(const spool::Command& c) {
  for (const auto& p : Printers()) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(p.pPrinterName, &printer, nullptr)) continue;
    const DWORD id = static_cast<DWORD>(c.jobId);
    const std::vector<BYTE> buffer = platform::JobRecordOf(printer, id, 1);
    if (buffer.empty() && GetLastError() == ERROR_ACCESS_DENIED) {
      ClosePrinter(printer);
      return Failure("cannot restart job " + std::to_string(id), ERROR_ACCESS_DENIED);
    }
    if (buffer.empty()) {
      ClosePrinter(printer);
      continue;
    }
    const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    std::string user = info.pUserName != nullptr && *info.pUserName != '\0' ? info.pUserName : platform::CurrentUser();
    if (!LeaveRootFor(user)) {
      ClosePrinter(printer);
      return kFailed;
    }
    setenv("SPARLO_USER", user.c_str(), 1);
    const std::string printerName = Or(p.pPrinterName);
    if (!SetJobA(printer, id, 0, nullptr, JOB_CONTROL_RESTART)) {
      const DWORD error = GetLastError();
      ClosePrinter(printer);
      return Failure("cannot restart job " + std::to_string(id), error);
    }
    const BOOL printed = platform::PrintQueuedJob(id);
    const DWORD error = GetLastError();
    if (!printed && error == ERROR_INVALID_PRINTER_STATE) {
      // Another process prints it: once is enough.
      ClosePrinter(printer);
      std::fprintf(stderr, "spool: job %u is already printing.\n", id);
      return kFailed;
    }
    const int result = Outcome(printer, id, printerName, printed, error);
    ClosePrinter(printer);
    return result;
  }
  std::fprintf(stderr, "spool: there is no job %lu\n", c.jobId);
  return kFailed;
}

int Cancel(const spool::Command& c) {
  for (const auto& p : Printers()) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(p.pPrinterName, &printer, nullptr)) continue;
    DWORD needed = 0;
    GetJobA(printer, static_cast<DWORD>(c.jobId), 1, nullptr, 0, &needed);
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      ClosePrinter(printer);
      return Failure("cannot cancel job " + std::to_string(c.jobId), ERROR_ACCESS_DENIED);
    }
    if (needed > 0) {
      const BOOL cancelled = SetJobA(printer, static_cast<DWORD>(c.jobId), 0, nullptr, JOB_CONTROL_CANCEL);
      const DWORD error = GetLastError();
      ClosePrinter(printer);
      if (!cancelled) return Failure("cannot cancel job " + std::to_string(c.jobId), error);
      std::printf("Job %lu cancelled.\n", c.jobId);
      return 0;
    }
    ClosePrinter(printer);
  }
  std::fprintf(stderr, "spool: there is no job %lu\n", c.jobId);
  return kFailed;
}

int ListPrinters() {
  for (const auto& p : Printers())
    std::printf("%s\t%s\t%s\t%u job%s\n", Or(p.pPrinterName), Or(p.pPortName), Or(p.pDriverName), p.cJobs,
                p.cJobs == 1 ? "" : "s");
  return 0;
}

int ListPorts() {
  auto ports = Enumerate<PORT_INFO_2A>(
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPortsA(nullptr, 2, b, s, n, r); });
  for (const auto& p : ports) std::printf("%s\t%s\t%s\n", Or(p.pPortName), Or(p.pMonitorName), Or(p.pDescription));
  return 0;
}

std::string StatusText(DWORD status) {
  std::string text;
  const std::pair<DWORD, const char*> names[] = {
      {JOB_STATUS_SPOOLING, "spooling"}, {JOB_STATUS_PRINTING, "printing"}, {JOB_STATUS_DELETING, "deleting"},
      {JOB_STATUS_PAUSED, "paused"},     {JOB_STATUS_ERROR, "error"},       {JOB_STATUS_PRINTED, "printed"}};
  for (const auto& [bit, name] : names)
    if (status & bit) text += (text.empty() ? "" : ",") + std::string(name);
  return text.empty() ? "queued" : text;
}

int ListJobs(const spool::Command& c) {
  for (const auto& p : Printers()) {
    if (!c.printer.empty() && c.printer != Or(p.pPrinterName)) continue;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(p.pPrinterName, &printer, nullptr)) continue;
    auto jobs = Enumerate<JOB_INFO_2A>([&](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) {
      return EnumJobsA(printer, 0, 0xFFFFFFFF, 2, b, s, n, r);
    });
    for (const auto& j : jobs)
      std::printf("%u\t%s\t%s\t%s\t%s\t%u bytes\n", j.JobId, Or(j.pPrinterName), Or(j.pDocument), Or(j.pUserName),
                  StatusText(j.Status).c_str(), j.Size);
    ClosePrinter(printer);
  }
  return 0;
}

int AddPrinter(const spool::Command& c) {
  try {
    platform::AddTargetPrinter(c.name, c.folder, c.dpi, c.papers);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "spool: %s\n", e.what());
    return kFailed;
  }
  std::printf("Printer %s added: %d dpi, documents go to %s\n", c.name.c_str(), c.dpi, c.folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  spool::Parsed parsed = spool::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.command) {
    std::fprintf(stderr, "spool: %s\n%s", parsed.error.c_str(), spool::Usage().c_str());
    return kUsage;
  }
  const spool::Command& c = *parsed.command;
  switch (c.action) {
    case spool::Action::Print: return Print(c);
    case spool::Action::Cancel: return Cancel(c);
    case spool::Action::Restart: return Restart(c);
    case spool::Action::Printers: return ListPrinters();
    case spool::Action::Ports: return ListPorts();
    case spool::Action::Jobs: return ListJobs(c);
    case spool::Action::AddPrinter: return AddPrinter(c);
  }
  return kUsage;
}
