// The one wait of a process for a print service out of reach (its scheduler
// stopped, restarting, frozen or overloaded): every call that waits for it
// (out_of_reach.h) shares one clock, counted from the first finding of an
// outage, so that an outage longer than the wait fails a job once that
// wait is over, not after a wait for each step; any answer of the print
// service ends the outage.
#pragma once
#include <chrono>

namespace platform::print_service {

using Clock = std::chrono::steady_clock;

// How long a process waits for the print service while it is out of reach:
// HKLM\SOFTWARE\Tovik\Platform "PrintServiceWaitTime" (REG_DWORD, seconds;
// five minutes when not set, an hour at the most: an outage longer than
// that is no hiccup a job should sit out), read once a process.
std::chrono::seconds WaitTime();
inline constexpr std::chrono::seconds kDefaultWaitTime = std::chrono::minutes(5);
inline constexpr std::chrono::seconds kLongestWaitTime = std::chrono::hours(1);

// A call that began asking at `asked` found the print service out of reach:
// the moment the wait for this outage is over (WaitTime() after its first
// finding). Findings further apart than a call's pause between two tries
// belong to outages of their own.
Clock::time_point OutOfReachUntil(Clock::time_point asked);
// The print service answered (whatever it said): the outage is over.
void Reached();

// A call that waits for the print service (out_of_reach.h), while it runs
// on this thread: its requests wait for their answers no longer than the
// wait does.
class WaitingCall {
 public:
  WaitingCall();
  ~WaitingCall();
  WaitingCall(const WaitingCall&) = delete;
  WaitingCall& operator=(const WaitingCall&) = delete;
};

// Whether a waiting call runs on this thread.
bool InWaitingCall();
// How long a request of a waiting call may wait for its answer: what is
// left of the wait for the outage the process finds itself in (all of it
// outside one), 2 seconds at the least, a minute at the most.
std::chrono::milliseconds LeftToWait();
inline constexpr std::chrono::seconds kLongestAnswer = std::chrono::minutes(1);

// How long one request may wait for the print service's answer: within a
// waiting call, and in a process that prints for a job of the print service
// (print_handover.h), which waits for it, what is left of the wait (all of
// it outside an outage), 2 seconds at the least; elsewhere a minute (a
// program that never waits for the print service never reads the setting:
// it may have no machine root).
std::chrono::milliseconds AnswerTimeout();

}  // namespace platform::print_service
