// The processes of a test's jobs: those of its machine root. A job of the
// CUPS queue ends once its document is handed over; the user's follower of
// hand-overs books it later, and ends when nothing is left to follow.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <string>

#include "platform/handle.h"
#include "platform/process.h"
#include "testing/cups_job_programs.h"
#include "testing/patience.h"

namespace setup_tests {

// The processes that run in this machine root, by id, but this test and
// `except` (the scheduler, which has the test's environment).
inline std::map<win::DWORD, win::HANDLE> OurProcesses(pid_t except) {
  std::map<win::DWORD, win::HANDLE> processes;
  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
  win::PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (win::BOOL more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry))
    if (entry.th32ProcessID != win::GetCurrentProcessId() && entry.th32ProcessID != static_cast<win::DWORD>(except))
      if (win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, entry.th32ProcessID))
        processes[entry.th32ProcessID] = process;
  win::CloseHandle(snapshot);
  return processes;
}

// Waits until no process of this machine root is left but `except` and
// `besides` (a bound is only a safety net).
inline void WaitForTheJobsProcesses(pid_t except, pid_t besides = 0) {
  for (const auto& [pid, process] : OurProcesses(except)) {
    if (pid != static_cast<win::DWORD>(besides)) {
      EXPECT_EQ(win::WaitForSingleObject(process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0) << pid;
    }
    win::CloseHandle(process);
  }
}

// Waits until no job program or processor that a scheduler's backend
// started is left (they have its local socket `socket` as CUPS_SERVER),
// whatever machine root they print in; the followers of hand-overs among them.
inline void WaitForTheJobsOf(const std::string& socket) {
  for (const pid_t pid : testing_support::JobProgramsOf(socket)) {
    if (win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, static_cast<win::DWORD>(pid))) {
      EXPECT_EQ(win::WaitForSingleObject(process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0) << pid;
      win::CloseHandle(process);
    }
  }
}

}  // namespace setup_tests
