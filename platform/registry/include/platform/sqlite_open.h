// Opening a SQLite file: the one way the hives and the databases open theirs.
#pragma once
#include <string>

struct sqlite3;

namespace platform {

// sqlite3_open_v2 of `path` with `flags`. Every file SQLite opens in this
// process (the database, its journal, log and shared-memory index, the
// folder it syncs) goes through OpenRegularFileOrFolder (regular_file.h), so
// that a FIFO or device that took one of their names is refused
// (SQLITE_CANTOPEN) instead of stopping the process; what it refused shows
// as sqlite3_system_errno kNotRegularFile. A side file (database_side_files.h)
// is never reached through a symbolic link, and the database itself under a
// side file's name is refused (writing it as one would destroy it), with
// the reason in RefusedSideFile. The files stay SQLite's own:
// nothing else in the process may open or close a descriptor of them, since
// closing any descriptor of a file drops all of this process's locks on it.
//
// A database every user may write (the shared statistics) lies in a folder
// where only its owner makes names: every connection keeps its log and
// index at its close (SQLite would remove them), since another user's
// connection cannot make them again. While one is missing, such a
// connection fails, and RefusedSideFile says which is missing and who may
// make it. `vfs` names another of SQLite's ways to reach files than its
// default.
int OpenSqliteFile(const std::string& path, int flags, sqlite3** db, const char* vfs = nullptr);

// What the last file SQLite opened in this thread was, when it was a side
// file that was refused or that this process may not make: its path and
// why ("" when the last open was not refused so).
std::string RefusedSideFile();

// Why the missing file `path` is missing: "<path> is missing", and when
// this process may not make files in its folder, who may ("…, and only
// root may make it in <folder>").
std::string MissingFileReason(const std::string& path);

}  // namespace platform
