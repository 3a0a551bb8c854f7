// The job's messages to the scheduler (its standard error, which the backend
// passes on) pass through a pipe of this program's, copied on by a thread:
// what the job program starts (a processor, Ghostscript, a dialog) inherits
// that pipe, so that once the queue is let go (queue_share.h) nothing this
// run says reaches the scheduler any more. Its last "ERROR:" line is the
// reason the job ended with.
#pragma once
#include <mutex>
#include <string>
#include <thread>

class StatusRelay {
 public:
  // Puts the relay in front of standard error; without a scheduler's pipe
  // to guard (no backend started this program), it stays out of the way.
  explicit StatusRelay(bool active);
  ~StatusRelay();
  StatusRelay(const StatusRelay&) = delete;
  StatusRelay& operator=(const StatusRelay&) = delete;

  // Says `line` to the scheduler and closes its pipe here for good.
  void LastWord(const std::string& line);
  // The reason of the last "ERROR:" line said.
  std::string LastError();
  // Passes on what was said so far and stops; before the program ends.
  void Finish();

 private:
  void Relay();
  void Pass(const char* data, std::size_t size);

  int status_ = -1;  // the scheduler's pipe
  int read_ = -1, wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::string line_, lastError_;
  std::thread thread_;
};
