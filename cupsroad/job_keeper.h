// The keeper of a queue job's run: a process of the backend's account (root,
// under a root scheduler) that the backend forks in a session of its own, so
// that nothing the scheduler does to the backend's process group reaches it.
// It starts the job program as the job's user (again as the print service
// account when the port asks for it; again to settle the job when a signal
// ended it), passes the job program's words on to the backend and its end
// back, and ends the job's processes whatever they do: a cancel from the
// scheduler, or the backend's end without letting the queue go, gives the
// job program a while to end by itself (stopped ones are continued), then
// every process of its group is killed. Once the backend has let the queue
// go, the keeper keeps the run apart: it follows the job in the scheduler
// (ended or no longer known there, the run ends as above) and, once the job
// program has ended, keeps how the run ended for the job's next run and lets
// the job go on (or cancels it, when the run was cancelled), waiting for a
// print service out of reach as long as the scheduler keeps a job (a day).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_account.h"

namespace cups_road {

class Renderings;

struct KeptRun {
  // Who runs the job program (no account: this process's own) and its
  // --as= argument.
  std::optional<platform::LinuxAccount> account;
  std::string as;
};

struct KeeperStart {
  int job = 0;        // the scheduler's job id
  std::string uuid;   // its job-uuid
  std::string program, root;
  std::string user;   // the job's user (SPARLO_USER)
  // The job program's arguments after --as= (and --settle): the job's id,
  // user, title, copies and options.
  std::vector<std::string> arguments;
  KeptRun first;
  std::optional<KeptRun> asService;  // when the job program asks for the service account
  std::string noService;             // why it cannot run so, when it cannot
  int document = -1;  // the runs' standard input
  int status = -1;    // the runs' standard error (the backend relays it)
  int backend = -1;   // the channel to the backend
  // The scheduler's status pipe (the backend's standard error): while a run
  // goes on in the queue the scheduler ends the job only once the keeper is
  // done with it too, so that a backend killed on the way never leaves the
  // job completed before its run had a word on it.
  int scheduler = -1;
  int lock = -1;      // the run's lock (renderings.h); -1: the run stays in the queue
  Renderings* renderings = nullptr;
};

// Keeps the run in this (forked) process until it is over; never returns.
[[noreturn]] void KeepJob(const KeeperStart& start);

// How long a job program that is told to end may take before every process
// of its group is killed.
constexpr int kEndGraceSeconds = 10;

}  // namespace cups_road
