// The usage statistics of the installation for every user: one database that
// every user's job writes (0666), in a folder that is root's alone to make
// names in, so that only root makes its side files (its log and
// shared-memory index) and nothing a user makes ever stands at their names
// (platform/database_side_files.h). A program of root's that writes the
// database and does not keep them (sqlite3 without -readonly) removes them
// at its end, and no user's job can make them again; the queue's backend,
// which the scheduler runs as root for every job, makes them again before
// the job needs them, so that the job is booked, and the bookings that
// waited with it.
#pragma once
#include <functional>
#include <string>

namespace cups_road {

// The statistics database below the machine root of the installation for
// every user (its common documents folder's Ulmer/Sparlo).
constexpr const char* kStatisticsFolder = "Users/Public/Documents/Ulmer/Sparlo";
constexpr const char* kStatisticsDatabase = "Sparlo.sdf";

// Makes, as root, the log and index missing beside the statistics database
// of the machine root `root` when that is the installation for every user:
// a tree of root's (never entered through a link) with its mark, whose
// statistics folder only root writes into and whose database is root's.
// What else stands at one of their names (only root could have put it
// there) is removed, never followed, and `warn` is told what it was, as it
// is told why a file could not be made. Nothing is done for any other
// machine root.
void KeepStatisticsSideFiles(const std::string& root, const std::function<void(const std::string&)>& warn);

}  // namespace cups_road
