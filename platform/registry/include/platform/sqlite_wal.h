// Switching a SQLite file to WAL while other processes may open it too.
#pragma once
#include <string>

struct sqlite3;

namespace platform {

// A file in rollback mode needs a write lock to switch, which SQLite does not
// wait for (two such switches could wait for each other), so when processes
// open it at the same moment all but one are told SQLITE_BUSY at once. This
// tries "PRAGMA journal_mode=WAL" again while it is busy, for at most
// timeoutMs; SQLite's result of the last try, and the file's mode after it
// (empty when the pragma failed).
int SwitchToWal(sqlite3* db, int timeoutMs, std::string& mode);

}  // namespace platform
