// The queue serves one job at a time. A job whose document still renders a
// while after it started, when another job waits behind it, lets the queue
// go: it says so, its backend ends with the job held, and this program
// renders on apart from the queue, so that no document, however long or
// endless, keeps other users' jobs waiting for long. A job that cannot
// render yet, because an earlier job of its user has its port (one at a
// time for a user: their jobs share their folders), lets the queue go at
// once to a job of another user, so that a user's backlog holds up nobody
// else; the backlog then renders in its order, apart, as its jobs come to
// the port. A job of the same user behind it is no reason, as it could not
// render either, unless it rendered apart already and only ends. The run
// stays the job's one run (it keeps the run's lock) and follows the job: a
// cancel of it there cancels the rendering, and so does a scheduler that no
// longer knows it. When done, it leaves how the job ended for the job's
// next run and lets the job go on, which the queue then runs again at once
// to end it so; a scheduler out of reach meanwhile is waited for (a job
// not let go meanwhile is let go by the user's next job). The machine's
// job-time limit still bounds the rendering.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cancel_on_signal.h"
#include "platform/types.h"
#include "status_relay.h"

class QueueShare {
 public:
  // The backend's channel for the word comes in the environment; without
  // it the queue is never let go. `log` writes a line of the user's log.
  QueueShare(StatusRelay& relay, CancelOnSignal& cancel, std::function<void(const std::string&)> log);
  ~QueueShare();
  QueueShare(const QueueShare&) = delete;
  QueueShare& operator=(const QueueShare&) = delete;

  // The run of the CUPS job `schedulerJob` (`incoming`, its key) takes the
  // run's lock; false when another run of the job still holds it (it
  // renders apart from the queue). `user` owns the job in the queue; a run
  // whose account may not let the job go on later (release it) keeps the
  // queue to its end.
  bool Begin(int schedulerJob, const std::string& incoming, const std::string& user);
  // The document is whole here as the virtual printer's job `spoolerJob`:
  // from now on the queue may be let go.
  void Spooled(win::DWORD spoolerJob);
  // The rendering is over: the queue is no longer let go.
  void Rendered();
  // Whether the job let the queue go.
  bool LetGo();
  // The end of a run that let the queue go, by the code it would have
  // ended the job with: kept for the job's next run, and the job let go on
  // (cancelled when the run was). What was done, for the user's log.
  std::string EndApart(int code);

 private:
  void Watch();
  std::optional<bool> MayLetGo(bool pastHold);
  void LetGoOfTheQueue();
  void FollowTheJob(std::unique_lock<std::mutex>& lock);
  std::string LetTheJobGoOn();

  StatusRelay& relay_;
  CancelOnSignal& cancel_;
  const std::function<void(const std::string&)> log_;
  const std::chrono::steady_clock::time_point start_;
  int channel_ = -1;
  int lock_ = -1;
  int job_ = 0;
  win::DWORD spoolerJob_ = 0;
  std::string incoming_, user_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool rendered_ = false, letGo_ = false;
  std::string forgotten_;  // why the scheduler no longer knows the job
  std::thread watcher_;
};

// The user's jobs that rendered apart from the queue and could not be let
// go on then (the scheduler stayed out of reach), held still as they said:
// let go on now, each said through `log` (the job's id, what was done).
void LetGoJobsLeftHeld(const std::string& user, const std::function<void(int, const std::string&)>& log);
