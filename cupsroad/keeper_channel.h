// The job program's channel to the keeper of its run (job_keeper.h), when
// the queue's backend started it: it says whether its document waits for
// its port or renders, and how the run ended; it hears that the queue was
// let go (the document renders apart now) or that the backend is gone.
// Without the channel (a run not started by the backend) it says nothing and
// hears nothing.
#pragma once
#include <chrono>
#include <mutex>
#include <string>

#include "keeper_words.h"

class KeeperChannel {
 public:
  // The channel the environment names; it is nobody else's from now on.
  KeeperChannel();
  ~KeeperChannel();
  KeeperChannel(const KeeperChannel&) = delete;
  KeeperChannel& operator=(const KeeperChannel&) = delete;

  bool Present() const { return fd_ >= 0; }
  void Say(char letter);
  // A line word (keeper_words.h).
  void SayLine(char letter, const std::string& text);
  // The run's end (keeper_words.h) and why, said last.
  void SayEnd(char end, const std::string& reason);
  // Waits up to `wait` for a word (none: what is there), or until Wake().
  void Hear(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  void Wake();
  bool QueueLetGo();
  bool BackendGone();

 private:
  void Read();

  int fd_ = -1, wake_ = -1;
  std::mutex mutex_;
  cups_road::WordReader reader_{std::string{cups_road::word::kQueueLetGo, cups_road::word::kBackendGone}, ""};
  bool letGo_ = false, gone_ = false;
};
