// A print service out of reach (its scheduler stopped, restarting or
// overloaded) is asked again for a while before a call gives up: a short
// outage costs a job nothing. The user's follower of hand-overs waits so for
// its bookings, a document's hand-over for its target printer, a job that
// rendered apart from its queue for the queue.
#pragma once
#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>

#include "platform/cups/cups_error.h"
#include "platform/errors.h"
#include "platform/platform_settings.h"
#include "platform/print_service_outage.h"

namespace platform::cups {

// How long a call waits for the print service:
// HKLM\SOFTWARE\Tovik\Platform "PrintServiceWaitTime" (REG_DWORD, seconds;
// five minutes when not set), read once a process.
inline std::chrono::steady_clock::duration LongestOutOfReach() {
  static const std::chrono::seconds longest(PlatformNumber("PrintServiceWaitTime").value_or(300));
  return longest;
}

// Whether an error says that the print service cannot be reached now (it
// did not answer, or broke the connection), not that it refused.
inline bool OutOfReach(const CupsError& error) {
  return error.Code() == win::ERROR_NOT_READY || error.Code() == win::ERROR_GEN_FAILURE;
}

// Calls `call` until it ends without an error that says the print service
// is out of reach, asking again less often each time (from 50 ms up to 2 s),
// for at most `longest` from the first finding of this outage in this
// process (print_service_outage.h); then that error is thrown.
template <class Call>
auto WhileOutOfReach(Call&& call, std::chrono::steady_clock::duration longest = LongestOutOfReach()) {
  std::chrono::milliseconds wait(50);
  for (bool found = false;; found = true) {
    try {
      if constexpr (std::is_void_v<decltype(call())>) {
        call();
        if (found) print_service::Reached();
        return;
      } else {
        auto answer = call();
        if (found) print_service::Reached();
        return answer;
      }
    } catch (const CupsError& e) {
      if (!OutOfReach(e) || std::chrono::steady_clock::now() >= print_service::OutOfReachUntil(longest)) throw;
    }
    std::this_thread::sleep_for(wait);
    wait = std::min<std::chrono::milliseconds>(wait * 2, std::chrono::seconds(2));
  }
}

// The same for a call that says how it went by its result and the last
// error, as the print service's module answers (bridge.h): asked again
// while that error says the print service is out of reach.
template <class Call>
bool WhileOutOfReachSaid(Call&& call, std::chrono::steady_clock::duration longest = LongestOutOfReach()) {
  try {
    return WhileOutOfReach(
        [&] {
          if (call()) return true;
          const CupsError error(win::GetLastError(), "out of reach");
          if (OutOfReach(error)) throw error;
          return false;
        },
        longest);
  } catch (const CupsError& e) {
    win::SetLastError(e.Code());
    return false;
  }
}

}  // namespace platform::cups
