#include "platform/print_service_outage.h"

#include <algorithm>
#include <mutex>

#include "platform/platform_settings.h"
#include "platform/print_handover.h"

namespace platform::print_service {

namespace {

// A call pauses 2 s at the most between two tries: a finding more than this
// after the last one comes after the print service answered, or was not
// asked, meanwhile.
constexpr auto kSameOutage = std::chrono::seconds(10);
constexpr auto kShortestAnswer = std::chrono::seconds(2);
constexpr auto kLongestAnswer = std::chrono::seconds(60);

std::mutex mutex;
Clock::time_point firstFinding, lastFinding;
thread_local int waitingCalls = 0;

}  // namespace

std::chrono::seconds WaitTime() {
  static const std::chrono::seconds wait = std::min<std::chrono::seconds>(
      std::chrono::seconds(
          PlatformNumber("PrintServiceWaitTime").value_or(static_cast<win::DWORD>(kDefaultWaitTime.count()))),
      kLongestWaitTime);
  return wait;
}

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

std::chrono::milliseconds AnswerTimeout() {
  if (waitingCalls == 0 && IncomingJob().empty()) return kLongestAnswer;
  Clock::duration left = WaitTime();
  {
    std::lock_guard lock(mutex);
    if (lastFinding != Clock::time_point()) left = firstFinding + WaitTime() - Clock::now();
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::clamp<Clock::duration>(left, kShortestAnswer, kLongestAnswer));
}

}  // namespace platform::print_service
