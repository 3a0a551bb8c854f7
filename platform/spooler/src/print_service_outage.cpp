#include "platform/print_service_outage.h"

#include <mutex>

namespace platform::print_service {

namespace {

// A call pauses 2 s at the most between two tries: a finding more than this
// after the last one comes after the print service answered, or was not
// asked, meanwhile.
constexpr auto kSameOutage = std::chrono::seconds(10);

std::mutex mutex;
std::chrono::steady_clock::time_point firstFinding, lastFinding;

}  // namespace

std::chrono::steady_clock::time_point OutOfReachUntil(std::chrono::steady_clock::duration longest) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  if (lastFinding == std::chrono::steady_clock::time_point() || now - lastFinding > kSameOutage) firstFinding = now;
  lastFinding = now;
  return firstFinding + longest;
}

void Reached() {
  std::lock_guard lock(mutex);
  lastFinding = {};
}

}  // namespace platform::print_service
