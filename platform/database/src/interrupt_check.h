// The progress handler every connection runs its statements under: SQLite
// asks it every kInterruptCheckSteps steps of a statement, and a statement
// stops with "interrupted" once the process's statements are interrupted.
#pragma once

namespace ado::detail {

// A few microseconds of work between two checks.
inline constexpr int kInterruptCheckSteps = 1000;
int InterruptCheck(void*);

}  // namespace ado::detail
