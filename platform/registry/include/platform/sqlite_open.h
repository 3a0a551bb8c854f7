// Opening a SQLite file: the one way the hives and the databases open theirs.
#pragma once
#include <string>

struct sqlite3;

namespace platform {

// sqlite3_open_v2 of `path` with `flags`. Every file SQLite opens in this
// process (the database, its journal, log and shared-memory index, the
// folder it syncs) goes through OpenRegularFileOrFolder (regular_file.h), so
// that a FIFO or device that took one of their names in a folder other users
// write in is refused (SQLITE_CANTOPEN) instead of stopping the process; what
// it refused shows as sqlite3_system_errno kNotRegularFile. The files stay
// SQLite's own: nothing else in the process may open or close a descriptor
// of them, since closing any descriptor of a file drops all of this
// process's locks on it.
//
// A database in a folder every user writes into (sticky, as /tmp) keeps its
// log and shared-memory index ("-wal", "-shm") as made by the database's
// owner, so that no other user owns them and may remove or replace them:
// every connection keeps them at its close (SQLite would remove them), and
// only the owner's processes make them; another user's connection fails
// (SQLITE_CANTOPEN) while one is missing.
// `vfs` names another of SQLite's ways to reach files than its default.
int OpenSqliteFile(const std::string& path, int flags, sqlite3** db, const char* vfs = nullptr);

}  // namespace platform
