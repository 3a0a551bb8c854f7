// The usage statistics of the installation for every user lie in a folder
// every user writes into, and every user's job writes them: their database's
// side files (its log, shared-memory index and empty journal) must be root's
// files there, which no user may make (platform/database_side_files.h). A
// program of root's that writes the database and does not keep them (sqlite3
// without -readonly) removes the log and index at its end, and another user
// may put anything at their names until they are made again; the queue's
// backend, which the scheduler runs as root for every job, makes them again
// before the job needs them, so that the job is booked, and the bookings
// that waited with it.
#pragma once
#include <functional>
#include <string>

namespace cups_road {

// The statistics database below the machine root of the installation for
// every user (its common documents folder's Ulmer/Sparlo).
constexpr const char* kStatisticsFolder = "Users/Public/Documents/Ulmer/Sparlo";
constexpr const char* kStatisticsDatabase = "Sparlo.sdf";

// Makes, as root, the side files missing beside the statistics database of
// the machine root `root` when that is the installation for every user: a
// tree of root's (never entered through a link) with its mark, whose
// statistics folder is shared and whose database is root's. Anything else
// at a side file's name (a user's file, a link, the database by another
// name) was never used: it is removed, never followed, and `warn` is told
// what it was. What may not be removed (a folder with something in it,
// root's own log or index that someone gave another name) is left alone:
// `warn` is told what an administrator should do about it, as it is told
// why a file could not be made. Nothing is done for any other machine root.
void KeepStatisticsSideFiles(const std::string& root, const std::function<void(const std::string&)>& warn);

}  // namespace cups_road
