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
// A database in a folder every user writes into (sticky, as /tmp) has its
// side files (database_side_files.h: its log, shared-memory index and
// journal, and any super-journal) made by the database's owner alone, so
// that no other user owns them and may remove or replace them: every
// connection keeps the log and index at its close (SQLite would remove
// them), and only the owner's processes make them. Of what stands at such a
// name only the owner's own file is used (a regular file of the database's
// owner, by no other name, that is not the database itself): anything else
// is refused when SQLite opens it (SQLITE_CANTOPEN, RefusedSideFile says
// why) and looks missing when SQLite asks whether it is there, so that
// another user's journal is never played back into the database. Another
// user's connection fails while the log or index is missing.
// `vfs` names another of SQLite's ways to reach files than its default.
int OpenSqliteFile(const std::string& path, int flags, sqlite3** db, const char* vfs = nullptr);

// What the last file SQLite opened in this thread was, when it was a side
// file in a folder every user writes into and was refused or could not be
// made: its path and why ("" when the last open was not refused so).
std::string RefusedSideFile();

}  // namespace platform
