// The folder of the usage statistics in the installation for every user:
// root's alone to make names in (0755), so that nothing a user makes ever
// stands beside the statistics database that every user's jobs write
// (0666). Root makes the database (through the database set-up) and its
// log and shared-memory index, and never follows, keeps or acts through a
// name a user made there.
#pragma once
#include <string>

namespace setup {

// Before anything of an installation opens the database as root: the
// folder, when it is there, becomes root's alone (an installation made
// before let every user add names to it), and every name a user made in it
// goes, never followed, but for the database made by a user's database
// set-up, with its log and index, each a regular file of that user by that
// one name: kept with every row, and root's now. What stands at the
// database's names and is no regular file goes too, and so do the side
// files of a database that is not there and what ended set-ups left.
// Returns the lines that say what went (empty when nothing did); throws
// std::runtime_error with the reason.
std::string ClaimStatisticsFolder();

// After the database set-up ran: nothing of a set-up that ended stays, the
// database is root's and every user's to write (0666) with its log and
// index (made when missing), and the branding file and the product log
// are root's. `setupStopped` says that the set-up was stopped before it
// ended. Returns the lines to say; throws std::runtime_error with the
// reason, among others when there is no database.
std::string SetUpStatisticsFolder(bool setupStopped);

}  // namespace setup
