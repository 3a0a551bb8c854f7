// A few threads that run jobs first come, first served; each job's outcome
// (done or its exception) is taken from the future Add returns.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace rumbo {

class JobThreads {
 public:
  explicit JobThreads(unsigned count);  // at least one
  // Runs the jobs still queued, then ends the threads: nothing a job uses may
  // go before this.
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  std::future<void> Add(std::function<void()> job);

 private:
  void Serve();
  void End();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace rumbo
