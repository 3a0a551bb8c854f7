/*
 * Keeps one process-wide wait time in seconds, which SetWaitTime writes and WaitTime reads; it
 * starts at the platform's default.
 */
#include "backend_wait_time.h"

#include <algorithm>
#include <atomic>

#include "platform/print_service_outage.h"

namespace {

std::atomic<long long> waitSeconds{platform::print_service::kDefaultWaitTime.count()};

}  // namespace

namespace cups_road {

void SetWaitTime(std::chrono::seconds wait) {
  // A longer wait is cut to kLongestWaitTime before it is stored.
  waitSeconds = std::min(wait, platform::print_service::kLongestWaitTime).count();
}

}  // namespace cups_road

namespace platform::print_service {

std::chrono::seconds WaitTime() { return std::chrono::seconds(waitSeconds.load()); }

}  // namespace platform::print_service
