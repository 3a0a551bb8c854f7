/*
 * Runs queued jobs on a fixed set of threads. Add wraps each job in a packaged_task, queues it
 * under the mutex and wakes one worker. Each worker takes the oldest job and runs it outside the
 * lock. End sets ending_ and joins the threads; a worker returns only on an empty queue, so queued
 * jobs still run first.
 */
#include "job_threads.h"

#include <algorithm>

namespace rumbo {

JobThreads::JobThreads(unsigned count) {
  count = std::max(count, 1u);
  threads_.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
  } catch (...) {
    End();
    throw;
  }
}

JobThreads::~JobThreads() { End(); }

void JobThreads::End() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

std::future<void> JobThreads::Add(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  std::future<void> done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
  }
  wake_.notify_one();
  return done;
}

void JobThreads::Serve() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      // The queue can be empty here only once ending_ is set.
      if (jobs_.empty()) return;
      task = std::move(jobs_.front());
      jobs_.pop_front();
    }
    task();  // an exception lands in the task's future
  }
}

}  // namespace rumbo
