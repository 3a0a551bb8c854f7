// tovik-sparlo-job --as=user|service|claimed|self [--settle [--signalled]] JOB-ID USER TITLE COPIES OPTIONS [FILE]:
// one job of the CUPS queue Tovik_Sparlo (its copies already laid out in the
// document by the queue's filters) printed on the virtual printer, as
// `spool print` prints one: the port thread of the job, in this process. The
// keeper of the job's run (job_keeper.h) starts it in the machine root of the
// installation, as the job's user (SPARLO_USER) or the print service account.
// CUPS is the queue users see: a job that fails here is removed again (CUPS
// keeps it aborted and restarts it), a cancel from CUPS (SIGTERM) cancels the
// job here. Its last word to its keeper is how the run ended.
//
// tovik-sparlo-job --queue-settings: the machine's QueueHoldTime and
// PrintServiceWaitTime in seconds, for the backend (queue_settings.h).
//
// The CUPS job and the target printer's job it hands its document to are one
// job (print_handover.h) until the document is handed over: then the CUPS
// job ends, saying where the document went, and the user's follower of
// hand-overs (tovik-sparlo-job --follow, which this program starts) books
// it once it printed there. A run of a CUPS job that handed its document
// over before (a restart, a scheduler's restart) prints nothing again, a
// run whose processor ended half-way lets go a document left whole and held
// there (and withdraws one that is not whole), and --settle (the
// keeper's, when a run of this program was killed) does only that; with
// --signalled it starts as if a cancel signal had come.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cancel_on_signal.h"
#include "keeper_channel.h"
#include "keeper_words.h"
#include "cups_job_settings.h"
#include "cups_road.h"
#include "job_message_watch.h"
#include "scheduler_messages.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/linux_account.h"
#include "platform/cups/job_options.h"
#include "platform/cups/jobs.h"
#include "platform/machine_root.h"
#include "platform/print_handover.h"
#include "platform/platform_settings.h"
#include "platform/print_service_outage.h"
#include "platform/printable_text.h"
#include "platform/registry.h"
#include "platform/session_environment.h"
#include "platform/user_profile.h"
#include "platform/spooler.h"
#include "queue_settings.h"
#include "queue_share.h"
#include "status_relay.h"
#include "processor/app_config.h"
#include "processor/usage_statistics.h"
#include "spool_document.h"
#include "support/support_log.h"

using namespace win;
using namespace cups_road;
namespace ps = platform::print_service;

namespace {

struct Arguments {
  std::string as;
  bool settle = false;  // follow the document handed over, print nothing
  bool signalled = false;  // as if a cancel signal had come at the start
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
  if (argc < 7 || argc > 10 || std::strncmp(argv[1], "--as=", 5) != 0) {
    why = "usage: tovik-sparlo-job --as=user|service|claimed|self [--settle [--signalled]] job-id user title copies "
          "options [file]";
    return false;
  }
  a.as = argv[1] + 5;
  a.settle = std::strcmp(argv[2], "--settle") == 0;
  if (a.settle) --argc, ++argv;
  a.signalled = a.settle && std::strcmp(argv[2], "--signalled") == 0;
  if (a.signalled) --argc, ++argv;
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

// Where the document went, and how its target stands when that keeps it
// waiting (`waits`).
std::string WhereItWent(const ps::HandOverStatus& status, bool& waits) {
  const std::string job = "job " + std::to_string(status.job);
  waits = false;
  if (status.state == ps::HandOver::Completed) return "printed on " + status.printer + " as " + job;
  std::string text = "handed over to " + status.printer + " as " + job;
  if (status.state == ps::HandOver::Unknown) {
    waits = true;
    return text + "; whether it printed is not known: " + status.reason;
  }
  waits = status.heldThere;
  if (status.heldThere) text += "; " + job + " is held there";
  try {
    const platform::cups::PrinterStatus printer = platform::cups::LookAtPrinter(status.printer);
    if (printer.stopped || !printer.accepting) {
      waits = true;
      text += "; " + status.printer + (printer.stopped ? " is stopped" : "") +
              (printer.stopped && !printer.accepting ? " and" : "") + (!printer.accepting ? " rejects jobs" : "");
      if (!printer.message.empty()) text += ": " + printer.message;
    }
  } catch (const std::exception&) {
  }
  return text;
}

// Whether the user's settings, which name the user's log, cannot be read.
bool settingsHeld = false;

// A line of the user's log about the job.
void LogForUser(int id, const std::string& text) {
  if (settingsHeld) return;
  try {
    const CAppConfig configuration;
    // The user's data folder may not be there yet: no program of theirs ran.
    platform::MakeFolders(configuration.AppDataDir);
    SetLogFileName(configuration.LogFileName.c_str());
    WriteLog("Job %d of the print service: %s.\r\n", id, text.c_str());
  } catch (const std::exception&) {
  }
}

// Starts the user's follower of hand-overs, which books each once its
// target's job completed: in a session of its own, so that the end of
// this job in CUPS does not end it, and holding nothing of CUPS's. It
// returns once the follower has left this program's process group, which
// the backend kills when this program ends.
void StartFollower() {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  char follow[] = "--follow";
  char* argv[] = {self, follow, nullptr};
  int left[2];
  if (::pipe2(left, O_CLOEXEC) != 0) return;
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child != 0) {  // its end is init's to wait for
    ::close(left[1]);
    char none = 0;
    if (child > 0)
      while (::read(left[0], &none, 1) < 0 && errno == EINTR) {
      }
    ::close(left[0]);
    return;
  }
  ::setsid();
  ::close(left[1]);  // the follower has left the group
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
  ::close_range(3, ~0U, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // This very program, even when a repair has replaced its file meanwhile
  // (its name then no longer leads to it).
  ::execv("/proc/self/exe", argv);
  _exit(127);
}

// The job's end by its document at the target printer: handed over (let
// go there), the job is done here, and the user's follower books it once
// it printed there.
// The scheduler keeps no message of a completed job: what it was told is
// in its log (a warning when the document waits at its target) and in the
// user's.
int EndByHandOver(int id, const ps::HandOverStatus& status, CancelOnSignal& cancel, const std::string& failure) {
  // A document let go went, whatever its target did with it since (one
  // that failed there already is the follower's to drop), unless a cancel
  // took it back.
  const bool went = status.state == ps::HandOver::Completed ||
                    ((status.state == ps::HandOver::Printing || status.state == ps::HandOver::Unknown ||
                      (status.state == ps::HandOver::NotPrinted && !cancel.Requested())) &&
                     status.released);
  if (went) {
    bool waits = false;
    const std::string where = WhereItWent(status, waits);
    Say(waits ? "WARNING" : "INFO", where);
    LogForUser(id, where);
    StartFollower();
    return kBackendOk;
  }
  if (cancel.Requested()) return kBackendCancel;
  // Whether it was handed over is learnt when the job runs again; a record
  // that cannot be read at all is a fault of the installation.
  if (status.state == ps::HandOver::Unknown && status.job == 0) return Fail(status.reason);
  if (status.state == ps::HandOver::Unknown || status.state == ps::HandOver::Held) {
    Fail("whether job " + std::to_string(status.job) + " on " + status.printer + " was handed over cannot be learnt now: " +
         status.reason);
    return kBackendRetry;
  }
  return Fail(failure.empty() ? status.reason : failure);
}

// The hand-over as a run of the job finds it: a document an earlier run
// left held for the hand-over is let go when whole there, withdrawn if not.
ps::HandOverStatus HandOverOf(const std::string& incoming) {
  ps::HandOverStatus status = ps::LookAtHandOver(incoming);
  if (status.state == ps::HandOver::Held) status = ps::ReleaseHandOver(incoming);
  return status;
}

// tovik-sparlo-job --follow: follows the current user's documents handed
// over to printers of the print service until each has ended there, books
// those that printed and drops the bookings of those that did not. One at
// a time for a user; it ends when nothing is left to follow.
int FollowHandOvers() {
  const auto longest = std::chrono::seconds(2);
  std::chrono::milliseconds wait(50);
  std::set<std::string> forgotten;  // looked at once: the print service no longer knows them
  int lock = ps::LockHandOverFollower();
  if (lock < 0) return 0;  // another follows them
  std::unique_ptr<CAppConfig> configuration;
  // A booking passed over while a run of its job held it: that run may have
  // found its job still printing and left the booking to a follower, whose
  // start found this one still at work.
  bool passedOver = false;
  std::set<std::string> following;  // open at the last look
  for (bool first = true;; first = false) {
    std::vector<std::string> open;
    for (const std::string& key : ps::ReleasedHandOvers())
      if (!forgotten.count(key)) open.push_back(key);
    // One that a run of its job saw end is booked here too: that run left
    // it to a follower, and the one it started found this one at work.
    bool settledElsewhere = false;
    for (const std::string& key : following)
      settledElsewhere = settledElsewhere || std::find(open.begin(), open.end(), key) == open.end();
    following.clear();
    following.insert(open.begin(), open.end());
    if (open.empty() && !first && !passedOver && !settledElsewhere) {
      // A hand-over recorded while this one ended is followed: by this one
      // when the lock is still to be had, else by the one that has it.
      ::close(lock);
      bool more = false;
      for (const std::string& key : ps::ReleasedHandOvers()) more = more || !forgotten.count(key);
      if (!more || (lock = ps::LockHandOverFollower()) < 0) return 0;
      continue;
    }
    bool ended = first || passedOver || settledElsewhere, reached = open.empty();
    const auto asked = ps::Clock::now();
    for (const std::string& key : open) {
      const ps::HandOverStatus status = ps::LookAtHandOver(key);
      reached = reached || !status.outOfReach;
      if (status.state == ps::HandOver::Printing || (status.state == ps::HandOver::Unknown && !status.forgotten))
        continue;
      ended = true;
      if (status.forgotten) forgotten.insert(key);
    }
    // A print service out of reach for the whole wait (out_of_reach.h): the
    // bookings wait for the user's next job, whose follower asks again.
    if (reached) ps::Reached();
    else if (ps::Clock::now() >= ps::OutOfReachUntil(asked)) return 0;
    if (ended) {
      if (!configuration) {
        configuration = std::make_unique<CAppConfig>();
        SetLogFileName(configuration->LogFileName.c_str());
        SetLogThreshold(configuration->LogLevel);
      }
      const bool passedOverBefore = passedOver;
      passedOver = WriteWaitingBookings(*configuration);
      if (passedOver && passedOverBefore) {  // that run is still at work
        std::this_thread::sleep_for(wait);
        wait = std::min<std::chrono::milliseconds>(wait * 2, longest);
      } else {
        wait = std::chrono::milliseconds(50);
      }
    } else {
      std::this_thread::sleep_for(wait);
      wait = std::min<std::chrono::milliseconds>(wait * 2, longest);
    }
  }
}

// The user's profile folder the job cannot use (a link, another's): its
// reason, or none.
std::string ProfileProblem() {
  try {
    platform::UserProfileFolder(platform::ProfileUser());
    return {};
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// Why the user's settings cannot be read: another program of the user holds
// them locked beyond the registry's wait (its reason names the file); empty
// when they can, or when what keeps them is said where they are used.
std::string SettingsProblem(const std::string& user) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_READ, &key);
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  if (opened != ERROR_BUSY) return {};
  settingsHeld = true;
  return "cannot read the settings of " + user + ": " + platform::LastErrorLine();
}

int Run(const Arguments& a, CancelOnSignal& cancel, QueueShare& share) {
  // Settings held locked fail the job once, before anything else waits for them.
  if (const std::string problem = SettingsProblem(a.user); !problem.empty()) return Fail(problem);
  DWORD runAsUser = 1;
  try {
    runAsUser = PortRunAsUser(VirtualPrinterPort());
  } catch (const std::runtime_error&) {
    // The printer is read through the profile: one the job cannot use is why.
    if (const std::string problem = ProfileProblem(); !problem.empty()) return Fail(problem);
    throw;
  }
  if (a.as == kAsUser && runAsUser == 0) return kRunAsServiceAccount;
  if (a.as == kAsClaimed && runAsUser != 0)
    return Fail("the print service did not authenticate " + a.user +
                ", the user this job names, and Tovik Sparlo runs a job as its user only when the print service "
                "has checked who sent it (the queue's operation policy \"" + kQueuePolicy + "\" has it check)");
  // Under RunAsUser 1 the print service account prints only root's jobs
  // (nothing runs as root): any other job is its user's, or is not printed.
  if (a.as == kAsService && runAsUser != 0) {
    const auto account = platform::LookUpAccount(a.user.c_str());
    if (!account)
      return Fail("the user " + a.user + " has no account on this computer, and Tovik Sparlo runs each job as its user");
    if (account->uid != 0)
      return Fail("Tovik Sparlo runs each job as its user, and this run of the job of " + a.user +
                  " could not: it is not printed as the print service's account");
  }
  // The job's settings, logs and output have their place in this account's
  // profile folder where users have one: say plainly why not, if not.
  if (const std::string problem = ProfileProblem(); !problem.empty()) return Fail(problem);
  // The per-job dialog belongs on the desktop of the job's user.
  if (a.as == kAsUser || a.as == kAsSelf) platform::AdoptSessionEnvironment();

  std::FILE* in = a.file.empty() ? stdin : std::fopen(a.file.c_str(), "rb");
  if (in == nullptr) return Fail("cannot open " + a.file);
  const std::string incoming = IncomingJobOf(a);
  if (!incoming.empty()) {
    ps::SetIncomingJob(incoming);
    // Another run of the job renders apart still: this one ends at once.
    if (!share.Begin(a.job, incoming, a.user)) {
      Drain(in);
      if (in != stdin) std::fclose(in);
      Say("WARNING", kEarlierRunRendersApart);
      return kBackendHold;
    }
    ps::BeginHandOverAttempt(incoming);
    cancel.Watch(incoming, a.job);
    if (a.signalled) cancel.Signal();
    // A document this job handed over before is its print: not printed again.
    const ps::HandOverStatus before = HandOverOf(incoming);
    const bool went = before.state != ps::HandOver::None && before.state != ps::HandOver::NotPrinted;
    if (a.settle || went || cancel.Requested()) {
      Drain(in);
      if (in != stdin) std::fclose(in);
      const bool nothing = a.settle && !went;
      return EndByHandOver(a.job, before, cancel, nothing ? "nothing of the job was handed over" : "");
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
  constexpr const char* kRendering = "rendering the document";
  Say("INFO", kRendering);  // kept as the job's message
  // What the virtual printer's queue says of the job meanwhile (the per-job
  // dialog waits for the user's answer, say), the scheduler says too.
  JobMessageWatch messages([](const std::string& message) { Say("INFO", message); }, kRendering);
  DWORD spoolerJob = 0;
  const spool::DocumentOutcome outcome = spool::PrintDocument(
      request, in, a.file.empty() ? "the document" : a.file,
      [&](DWORD job) {
        spoolerJob = job;
        cancel.Started(job);
        messages.Follow(job);
      },
      [&] { share.Spooled(spoolerJob); });
  messages.Stop();
  share.Rendered();
  if (in != stdin) std::fclose(in);
  if (outcome.result == spool::DocumentResult::Failed) RemoveJob(outcome.job);
  // However the processor ended, a document it handed over decides: let go
  // at the target, the job is done here (a cancel came too late).
  if (!incoming.empty()) {
    const ps::HandOverStatus handedOver = HandOverOf(incoming);
    if (handedOver.state != ps::HandOver::None)
      return EndByHandOver(a.job, handedOver, cancel, "");
  }
  if (outcome.result == spool::DocumentResult::Printed && !cancel.Requested()) return kBackendOk;
  if (cancel.Requested()) return kBackendCancel;
  if (cancel.Stopped()) {
    LogForUser(a.job, "stopped by the print service, which runs the job again");
    return kBackendRetry;
  }
  switch (outcome.result) {
    case spool::DocumentResult::Printed: return kBackendOk;
    case spool::DocumentResult::Cancelled: return kBackendCancel;
    case spool::DocumentResult::Failed:
    case spool::DocumentResult::NotSpooled: break;
  }
  return Fail(outcome.reason);
}

// The run's end as its keeper hears it.
char EndLetter(int code) {
  switch (code) {
    case kBackendOk: return word::kEndPrinted;
    case kBackendFailed: return word::kEndFailed;
    case kBackendCancel: return word::kEndCancelled;
    default: return word::kEndAgain;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--follow") == 0) {
    try {
      return FollowHandOvers();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  if (argc == 2 && std::strcmp(argv[1], "--queue-settings") == 0) {
    const auto hold = platform::PlatformNumber("QueueHoldTime").value_or(kDefaultQueueHoldSeconds);
    std::printf("%s", QueueSettingsText(hold, static_cast<unsigned>(platform::print_service::WaitTime().count())).c_str());
    return 0;
  }
  KeeperChannel channel;
  CancelOnSignal cancel(channel);  // before any other thread, so that every thread leaves the signals to it
  Arguments arguments;
  std::string why;
  if (!Parse(argc, argv, arguments, why)) return Fail(why);
  StatusRelay relay(channel.Present());
  QueueShare share(relay, cancel, channel, [&](const std::string& text) { LogForUser(arguments.job, text); });
  int code = kBackendFailed;
  try {
    code = Run(arguments, cancel, share);
  } catch (const std::exception& e) {
    code = Fail(e.what());
  }
  share.Rendered();
  relay.Finish();
  if (share.LetGo()) LogForUser(arguments.job, "rendered apart from the queue, " + share.EndApart(code));
  else if (const std::string why = cancel.Why(); !why.empty() && code == kBackendCancel)
    LogForUser(arguments.job, "cancelled, since " + why);
  channel.SayEnd(EndLetter(code), code == kBackendFailed ? relay.LastError() : std::string());
  return code;
}
