// An outage of the print service is waited for once in a process: the
// calls that find it out of reach one after another (the steps of one
// document, each of which would wait) share one wait, counted from the
// first of them, so that an outage longer than the wait fails the job once
// the wait is over, not after a wait for each step.
#pragma once
#include <chrono>

namespace platform::print_service {

// A call has found the print service out of reach now: the moment it gives
// up, `longest` after the first finding of this outage. Findings further
// apart than a call's longest pause between two tries belong to outages of
// their own.
std::chrono::steady_clock::time_point OutOfReachUntil(std::chrono::steady_clock::duration longest);
// The print service answered a call that found it out of reach before: the
// outage is over.
void Reached();

}  // namespace platform::print_service
