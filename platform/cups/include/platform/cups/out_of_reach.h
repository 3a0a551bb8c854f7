// The wait for a print service out of reach, which every call of a job's
// road to it takes (looking up printers and devices, making, sending,
// ending, following, releasing and cancelling jobs): the call is asked
// again, with a pause between tries, for as long as the process's one wait
// for the outage lasts (print_service_outage.h), so that a short outage
// costs a job nothing. What fails a call falls in one of three kinds:
//   - out of reach: the print service did not answer (a refused, reset or
//     timed-out connection, a scheduler that does not answer or says it is
//     unavailable): ERROR_NOT_READY, waited for;
//   - not found: it has no such printer or job (ERROR_INVALID_PRINTER_NAME,
//     ERROR_NOT_FOUND), said so at once;
//   - refused: it answered no to the step (any other code, with its own
//     words), said so at once, never asked again.
#pragma once
#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>

#include "platform/cups/cups_error.h"
#include "platform/errors.h"
#include "platform/print_service_outage.h"

namespace platform::cups {

inline bool OutOfReach(win::DWORD code) { return code == win::ERROR_NOT_READY; }
inline bool OutOfReach(const CupsError& error) { return OutOfReach(error.Code()); }

// Calls `call` until it ends without an error that says the print service
// is out of reach, pausing between tries (from 50 ms up to 2 s), until the
// wait for this outage is over; then that error is thrown. Any other
// error is thrown at once.
template <class Call>
auto WhileOutOfReach(Call&& call) {
  using print_service::Clock;
  const print_service::WaitingCall waiting;
  std::chrono::milliseconds pause(50);
  for (;;) {
    const Clock::time_point asked = Clock::now();
    try {
      if constexpr (std::is_void_v<decltype(call())>) {
        call();
        print_service::Reached();
        return;
      } else {
        auto answer = call();
        print_service::Reached();
        return answer;
      }
    } catch (const CupsError& e) {
      if (!OutOfReach(e)) {
        print_service::Reached();  // it answered
        throw;
      }
      const Clock::time_point until = print_service::OutOfReachUntil(asked);
      if (Clock::now() >= until) throw;
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - Clock::now()));
    }
    pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(2));
  }
}

// The same for a call that says how it went by its result and the last
// error, as the print service's module answers (bridge.h).
template <class Call>
bool WhileOutOfReachSaid(Call&& call) {
  try {
    WhileOutOfReach([&] {
      if (!call()) throw CupsError(win::GetLastError(), "");
    });
    return true;
  } catch (const CupsError& e) {
    win::SetLastError(e.Code());
    return false;
  }
}

}  // namespace platform::cups
