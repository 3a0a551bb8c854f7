// The queue serves one job at a time. A job whose document still renders a
// while after it started, when another job waits behind it, lets the queue
// go: it says so, its backend ends with the job held, and this program
// renders on apart from the queue, so that no document, however long or
// endless, keeps other users' jobs waiting for long. The run stays the
// job's one run (it keeps the run's lock) and follows the job: a cancel of
// it there cancels the rendering. When done, it leaves how the job ended
// for the job's next run and lets the job go on, which the queue then runs
// again at once to end it so. The machine's job-time limit still bounds
// the rendering.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "cancel_on_signal.h"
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
  // The document is whole here: from now on the queue may be let go.
  void Spooled();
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
  void LetGoOfTheQueue();

  StatusRelay& relay_;
  CancelOnSignal& cancel_;
  const std::function<void(const std::string&)> log_;
  const std::chrono::steady_clock::time_point start_;
  int channel_ = -1;
  int lock_ = -1;
  int job_ = 0;
  std::string incoming_, user_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool rendered_ = false, letGo_ = false;
  std::thread watcher_;
};
