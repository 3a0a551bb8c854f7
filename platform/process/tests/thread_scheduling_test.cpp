#include "platform/thread_scheduling.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

// The policy is the thread's own: the thread that asks becomes a batch
// thread, the thread that started it stays as it was.
TEST(ThreadSchedulingTest, OnlyTheCallingThreadBecomesABatchThread) {
  const int before = sched_getscheduler(0);
  int inThread = -1;
  std::thread worker([&inThread] {
    platform::ScheduleCurrentThreadAsBatch();
    inThread = sched_getscheduler(0);
  });
  worker.join();
  EXPECT_EQ(inThread, SCHED_BATCH);
  EXPECT_EQ(sched_getscheduler(0), before);
}

}  // namespace
