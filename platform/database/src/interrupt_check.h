// The progress handler every connection runs its statements under: SQLite
// asks it every kInterruptCheckSteps steps of a statement, and a statement
// stops with "interrupted" once the process's statements are interrupted.
// Its busy handler waits for a lock as SQLite's busy timeout does, but gives
// up as soon as they are interrupted.
#pragma once

#include <sqlite3.h>

namespace ado::detail {

// A few microseconds of work between two checks.
inline constexpr int kInterruptCheckSteps = 1000;
int InterruptCheck(void*);

// Waits for a connection's locks up to `timeoutMs` in all.
void SetBusyWait(sqlite3* db, int timeoutMs);

}  // namespace ado::detail
