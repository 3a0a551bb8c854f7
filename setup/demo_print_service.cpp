// sparlo-demo-print-service OUTPUT -- COMMAND [ARGUMENT...]: runs COMMAND
// beside a print service of the demo's own (a CUPS scheduler in a temporary
// folder; the machine's print service is never touched). It has one printer,
// "Sparlo_Printer" ("Sparlo Printer"), whose device keeps every document it
// receives; afterwards those documents are copied into OUTPUT as
// "<job>-<title>.ps" (or ".pdf", as the device received them) and the
// scheduler stops. COMMAND finds the scheduler (its local socket) through
// CUPS_SERVER and its backend folder in SPARLO_DEMO_BACKENDS.
//
// sparlo-demo-print-service follow JOB: waits until that job of the print
// service has ended and says how; exit status 0 only when it completed.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cups/jobs.h"
#include "testing/cups_scheduler.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinter = "Sparlo_Printer";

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

int Run(char** command) {
  pid_t child = 0;
  if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) {
    std::fprintf(stderr, "sparlo-demo-print-service: cannot start %s\n", command[0]);
    return 1;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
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
    testing_support::CupsScheduler cups;
    testing_support::CaptureQueueOptions printer;
    printer.info = "Sparlo Printer";
    cups.AddCaptureQueue(kPrinter, printer);
    ::setenv("SPARLO_DEMO_BACKENDS", cups.BackendFolder().c_str(), 1);
    // The command reaches it as a desktop's applications reach theirs: on its
    // local socket, where the scheduler knows who sends a job.
    ::setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
    const int status = Run(argv + 3);
    fs::create_directories(output);
    for (const auto& [id, job] : cups.CapturedJobs(kPrinter))
      std::ofstream(output / FileName(id, job.title, job.document), std::ios::binary) << job.document;
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-demo-print-service: %s\n", e.what());
    return 1;
  }
}
