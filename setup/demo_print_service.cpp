// sparlo-demo-print-service OUTPUT -- COMMAND [ARGUMENT...]: runs COMMAND
// beside a print service of the demo's own (a CUPS scheduler in a temporary
// folder; the machine's print service is never touched). It has one printer,
// "Sparlo_Printer" ("Sparlo Printer"), whose device keeps every document it
// receives. Once COMMAND has ended, it waits until that printer has ended
// every job and the programs of the jobs have ended by themselves (the
// users' followers of hand-overs, which book each job once it printed
// there), says how each of the printer's jobs ended, copies the documents
// into OUTPUT as "<job>-<title>.ps" (or ".pdf", as the device received them)
// and stops the scheduler. An interrupt (or SIGTERM, SIGHUP) ends COMMAND
// and cancels the jobs not printed yet, whose programs then end too; a
// second one leaves them to end by themselves. COMMAND finds the scheduler
// (its local socket) through CUPS_SERVER, its backend folder in
// SPARLO_DEMO_BACKENDS and the built programs (this one's folder) in
// SPARLO_DEMO_BIN.
//
// sparlo-demo-print-service follow JOB: waits until that job of the print
// service has ended and says how; exit status 0 only when it completed.
#include <cups/cups.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/cups/jobs.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "testing/cups_job_programs.h"
#include "testing/cups_scheduler.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr const char* kQueue = "Tovik_Sparlo";
constexpr const char* kPrinter = "Sparlo_Printer";
constexpr const char* kPrinterInfo = "Sparlo Printer";
// How long the demo waits for the next of the printer's jobs or of the jobs'
// programs to end before it says what never ends.
constexpr auto kPatience = std::chrono::minutes(2);
constexpr const char* kPatienceText = "2 minutes";

volatile std::sig_atomic_t interrupts = 0;

void CountInterrupt(int) { interrupts = interrupts + 1; }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int Follow(const char* job) {
  const int id = std::atoi(job);
  const platform::cups::JobOutcome outcome = platform::cups::FollowJob(id);
  switch (outcome.end) {
    case platform::cups::JobEnd::Completed: std::printf("completed\n"); return 0;
    case platform::cups::JobEnd::Cancelled: std::printf("cancelled\n"); return 1;
    case platform::cups::JobEnd::Aborted: break;
  }
  std::printf("aborted: %s\n", outcome.message.c_str());
  return 1;
}

// Runs the command in a process group of its own, which an interrupt ends
// whole.
int Run(char** command) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, command[0], nullptr, &attributes, command, environ);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    std::fprintf(stderr, "sparlo-demo-print-service: cannot start %s\n", command[0]);
    return 1;
  }
  int status = 0;
  for (bool ended = false; ::waitpid(child, &status, 0) < 0;) {
    if (errno != EINTR) return 1;
    if (interrupts > 0 && !ended) ended = ::kill(-child, SIGTERM) == 0;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

struct PrinterJob {
  int id = 0;
  std::string title;
  ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// A queue's jobs of every user: those that have not ended
// (CUPS_WHICHJOBS_ACTIVE) or those that have (CUPS_WHICHJOBS_COMPLETED).
// A queue not installed (yet) has none.
std::vector<PrinterJob> JobsAt(const char* queue, int which) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, which);
  if (count < 0 && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return {};
  if (count < 0)
    throw std::runtime_error(std::string("cannot ask the print service for its jobs: ") + cupsLastErrorString());
  std::vector<PrinterJob> found;
  for (int i = 0; i < count; ++i) found.push_back({jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].state});
  cupsFreeJobs(count, jobs);
  std::sort(found.begin(), found.end(), [](const PrinterJob& a, const PrinterJob& b) { return a.id < b.id; });
  return found;
}

// Cancels the jobs of both queues that have not ended.
void CancelWhatHasNotPrinted() {
  for (const char* queue : {kQueue, kPrinter})
    for (const PrinterJob& job : JobsAt(queue, CUPS_WHICHJOBS_ACTIVE)) platform::cups::CancelJob(job.id);
}

// Waits until the printer has ended every job; the jobs it does not end
// within the patience after the one before are cancelled, and said so, as
// are all that have not printed on an interrupt. False when some had to be.
bool WaitForThePrintersJobs() {
  auto since = std::chrono::steady_clock::now();
  std::size_t left = SIZE_MAX;
  bool cancelled = false;
  for (;;) {
    const std::vector<PrinterJob> open = JobsAt(kPrinter, CUPS_WHICHJOBS_ACTIVE);
    if (open.empty() && (interrupts == 0 || cancelled)) break;
    const auto now = std::chrono::steady_clock::now();
    if (open.size() < left) left = open.size(), since = now;
    if (interrupts > 0 && !cancelled) {
      std::printf("Interrupted: the jobs not printed yet are cancelled.\n");
      CancelWhatHasNotPrinted();
      cancelled = true;
      since = now;
    } else if (now - since > kPatience) {
      if (cancelled) {
        std::printf("\"%s\" has not ended the jobs cancelled in %s.\n", kPrinterInfo, kPatienceText);
        return false;
      }
      const platform::cups::PrinterStatus printer = platform::cups::LookAtPrinter(kPrinter);
      const std::string stopped =
          printer.stopped ? " (it is stopped" + (printer.message.empty() ? "" : ": " + printer.message) + ")" : "";
      for (const PrinterJob& job : open) {
        std::printf("\"%s\" has not printed job %d (%s) in %s%s: it is cancelled.\n", kPrinterInfo, job.id,
                    job.title.c_str(), kPatienceText, stopped.c_str());
        platform::cups::CancelJob(job.id);
      }
      cancelled = true;
      since = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return !cancelled;
}

// Waits until the programs of the scheduler's jobs have ended by
// themselves: each user's follower of hand-overs ends once nothing is left
// to follow, every booking written. False, naming them, when they still
// run after the patience.
bool WaitForTheJobPrograms(const std::string& socket) {
  auto since = std::chrono::steady_clock::now();
  std::size_t left = SIZE_MAX;
  for (std::vector<pid_t> running; !(running = testing_support::JobProgramsOf(socket)).empty();) {
    const auto now = std::chrono::steady_clock::now();
    if (running.size() < left) left = running.size(), since = now;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience - (now - since));
    if (remaining.count() <= 0 || interrupts > 1) {
      if (interrupts > 1)
        std::printf("Interrupted again: the programs of the jobs are left to end by themselves (process");
      else
        std::printf("The programs of the jobs still run after %s (process", kPatienceText);
      for (const pid_t pid : running) std::printf(" %d", static_cast<int>(pid));
      std::printf("); their bookings may wait for the next job.\n");
      return false;
    }
    win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, static_cast<win::DWORD>(running.front()));
    if (process == nullptr) continue;  // ended meanwhile
    // In steps, so that an interrupt is heard.
    win::WaitForSingleObject(process, static_cast<win::DWORD>(std::min<long long>(remaining.count(), 200)));
    win::CloseHandle(process);
  }
  return true;
}

// How each of the printer's jobs ended. False when one did not print.
bool SayHowThePrintersJobsEnded() {
  bool printed = true;
  for (const PrinterJob& job : JobsAt(kPrinter, CUPS_WHICHJOBS_COMPLETED)) {
    const char* end = job.state == IPP_JSTATE_COMPLETED ? "completed"
                      : job.state == IPP_JSTATE_CANCELED ? "cancelled"
                                                         : "aborted";
    std::printf("\"%s\" job %d (%s): %s\n", kPrinterInfo, job.id, job.title.c_str(), end);
    printed = printed && job.state == IPP_JSTATE_COMPLETED;
  }
  return printed;
}

// A title as a file name: what a folder name cannot hold becomes "_".
std::string FileName(int id, std::string title, const std::string& document) {
  for (char& c : title)
    if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 32) c = '_';
  if (title.empty() || title[0] == '.') title = "_" + title;
  return std::to_string(id) + "-" + title.substr(0, 200) + (document.rfind("%PDF", 0) == 0 ? ".pdf" : ".ps");
}

}  // namespace

int main(int argc, char** argv) {
  const bool follow = argc == 3 && std::strcmp(argv[1], "follow") == 0;
  if (!follow && (argc < 4 || std::strcmp(argv[2], "--") != 0)) {
    std::fprintf(stderr, "usage: sparlo-demo-print-service OUTPUT -- COMMAND [ARGUMENT...]\n"
                         "       sparlo-demo-print-service follow JOB\n");
    return 2;
  }
  try {
    if (follow) return Follow(argv[2]);
    const fs::path output = argv[1];
    // What it says keeps its place among what the command said.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Out of the terminal's reach: an interrupt first ends the jobs.
    CatchInterrupts();
    testing_support::CupsScheduler cups(true);
    testing_support::CaptureQueueOptions printer;
    printer.info = kPrinterInfo;
    cups.AddCaptureQueue(kPrinter, printer);
    ::setenv("SPARLO_DEMO_BACKENDS", cups.BackendFolder().c_str(), 1);
    // The command reaches it as a desktop's applications reach theirs: on its
    // local socket, where the scheduler knows who sends a job.
    ::setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find where this program is: " + error.message());
    ::setenv("SPARLO_DEMO_BIN", self.parent_path().c_str(), 1);
    int status = Run(argv + 3);
    // Its jobs ended at the hand-over: the printer's jobs and their bookings
    // are still on their way, and a follower left without its scheduler
    // would wait minutes for it.
    try {
      const bool ended = WaitForThePrintersJobs();
      const bool booked = WaitForTheJobPrograms(cups.Socket());
      if (!SayHowThePrintersJobsEnded() || !ended || !booked || interrupts > 0) status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sparlo-demo-print-service: %s\n", e.what());
      status = 1;
    }
    fs::create_directories(output);
    for (const auto& [id, job] : cups.CapturedJobs(kPrinter))
      std::ofstream(output / FileName(id, job.title, job.document), std::ios::binary) << job.document;
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-demo-print-service: %s\n", e.what());
    return 1;
  }
}
