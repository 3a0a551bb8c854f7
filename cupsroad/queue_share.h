// The queue serves one job at a time, and its clock is the backend's, which
// runs as root: a document that renders long while another job waits lets
// the queue go, and the keeper of the job's run (job_keeper.h) keeps the
// rendering apart from the queue. This program's part: it tells its keeper
// whether its document waits for its port (an earlier job of its user
// renders: one at a time for a user, their jobs share their folders), so
// that the backend gives the queue at once to a job that can go on now; once
// it hears that the queue was let go, it says so in the user's log, stops
// passing its word to the scheduler, and follows the job there: a cancel of
// it there cancels the rendering, and so does a scheduler that no longer
// knows it. The run stays the job's one run (it keeps the run's lock). The
// machine's job-time limit still bounds the rendering.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cancel_on_signal.h"
#include "keeper_channel.h"
#include "platform/types.h"
#include "status_relay.h"

class QueueShare {
 public:
  // `log` writes a line of the user's log.
  QueueShare(StatusRelay& relay, CancelOnSignal& cancel, KeeperChannel& channel,
             std::function<void(const std::string&)> log);
  ~QueueShare();
  QueueShare(const QueueShare&) = delete;
  QueueShare& operator=(const QueueShare&) = delete;

  // The run of the CUPS job `schedulerJob` (`incoming`, its key) takes the
  // run's lock; false when another run of the job still holds it (it
  // renders apart from the queue). `user` owns the job in the queue.
  bool Begin(int schedulerJob, const std::string& incoming, const std::string& user);
  // The document is whole here as the virtual printer's job `spoolerJob`.
  void Spooled(win::DWORD spoolerJob);
  // The rendering is over.
  void Rendered();
  // Whether the queue was let go.
  bool LetGo();
  // How a run that rendered apart ended, by the code it ends the job with,
  // for the user's log (its keeper ends the job so).
  std::string EndApart(int code);

 private:
  void Watch();
  void LetGoOfTheQueue();
  void FollowTheJob(std::unique_lock<std::mutex>& lock);

  StatusRelay& relay_;
  CancelOnSignal& cancel_;
  KeeperChannel& channel_;
  const std::function<void(const std::string&)> log_;
  int lock_ = -1;
  int job_ = 0;
  win::DWORD spoolerJob_ = 0;
  std::string incoming_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool rendered_ = false, letGo_ = false;
  std::string forgotten_;  // why the scheduler no longer knows the job
  std::thread watcher_;
};
