// While the virtual printer's job renders, what its queue says of the job
// (its status text: the per-job dialog waits for the user's answer, say)
// becomes the CUPS job's message too; once the queue says nothing more, the
// message is again the one of rendering. The job is looked at four times a
// second.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/types.h"

class JobMessageWatch {
 public:
  // `say` passes a message on to the scheduler; `rendering` is the one said
  // when the job's queue says nothing (and was said before the job began).
  JobMessageWatch(std::function<void(const std::string&)> say, std::string rendering);
  ~JobMessageWatch();
  JobMessageWatch(const JobMessageWatch&) = delete;
  JobMessageWatch& operator=(const JobMessageWatch&) = delete;

  // Looks at the virtual printer's job `job` from now on.
  void Follow(win::DWORD job);
  // Looks no more; the job's end is said by others.
  void Stop();

 private:
  void Watch(win::DWORD job);

  const std::function<void(const std::string&)> say_;
  const std::string rendering_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread watcher_;
};
