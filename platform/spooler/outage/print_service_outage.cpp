// The one clock of a process for an outage of the print service. It knows
// no setting of its own (WaitTime() comes from the process's kind: the
// platform reads it from the registry, the queue's backend is told it), so
// that the backend, which links nothing else of ours, waits the same way.
#include "platform/print_service_outage.h"

#include <algorithm>
#include <mutex>

namespace platform::print_service {

namespace {

// A call pauses 2 s at the most between two tries: a finding more than this
// after the last one comes after the print service answered, or was not
// asked, meanwhile.
constexpr auto kSameOutage = std::chrono::seconds(10);
constexpr auto kShortestAnswer = std::chrono::seconds(2);

std::mutex mutex;
Clock::time_point firstFinding, lastFinding;
thread_local int waitingCalls = 0;

}  // namespace

Clock::time_point OutOfReachUntil(Clock::time_point asked) {
  const auto now = Clock::now();
  std::lock_guard lock(mutex);
  if (lastFinding == Clock::time_point() || asked - lastFinding > kSameOutage) firstFinding = std::min(asked, now);
  lastFinding = now;
  return firstFinding + WaitTime();
}

void Reached() {
  std::lock_guard lock(mutex);
  lastFinding = {};
}

WaitingCall::WaitingCall() { ++waitingCalls; }
WaitingCall::~WaitingCall() { --waitingCalls; }

bool InWaitingCall() { return waitingCalls > 0; }

std::chrono::milliseconds LeftToWait() {
  Clock::duration left = WaitTime();
  {
    std::lock_guard lock(mutex);
    if (lastFinding != Clock::time_point()) left = firstFinding + WaitTime() - Clock::now();
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::clamp<Clock::duration>(left, kShortestAnswer, kLongestAnswer));
}

}  // namespace platform::print_service
