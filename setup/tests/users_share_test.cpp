// What the users of the installation for every user share while their
// programs run, with real Linux users (made for the test when it runs as
// root): the machine's settings, which the administrator writes and every
// user reads at once, and the shared data folder, in which every user's jobs
// write the statistics, but nobody may take the place of its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "system_installation.h"
#include "testing/open_files.h"
#include "testing/talking_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::DeletedFilesHeld;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

class UsersShare : public setup_tests::SystemInstallation {};

// What the installation keeps in the statistics folder, and nothing else.
const std::set<std::string> kInstalledStatistics = {"Sparlo.log", "Sparlo.sdf", "Sparlo.sdf-shm", "Sparlo.sdf-wal",
                                                    "Sparlo.ssf"};

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename());
  return found;
}

// The administrator's program holds HKLM and writes it; Alice's program holds
// it open for reading all the while; programs of the administrator and of
// Bob come and go. Each reads every value as soon as it is written, nobody
// holds a removed file, and all of it outlives them.
TEST_F(UsersShare, TheMachinesSettingsAreSharedLiveByTheAdministratorAndEveryUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string key = "SOFTWARE\\Ulmer\\Live", path = "HKLM\\" + key;
  testing_support::TalkingProgram writer({BinPath("shared_state_holder"), "HKLM", key});
  ASSERT_EQ(writer.Ask("flush"), "ok");
  testing_support::TalkingProgram reader({BinPath("shared_state_holder"), "HKLM", key}, &alice,
                                         SessionEnvironment(alice));
  ASSERT_EQ(reader.Ask("flush"), "ok");
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const std::string number = std::to_string(i), its = "Its" + number, theirs = "Theirs" + number;
    ASSERT_EQ(writer.Ask("set " + its + " " + number), "ok");
    ASSERT_EQ(reader.Ask("get " + its), number);
    ASSERT_EQ(RunProgram({BinPath("reg"), "add", path, "/v", theirs, "/t", "REG_DWORD", "/d", number, "/f"}), 0);
    ASSERT_EQ(reader.Ask("get " + theirs), number);
    ASSERT_EQ(writer.Ask("get " + theirs), number);
    if (i % 10 == 0) {
      ASSERT_EQ(Run(bob, {"reg", "query", path, "/v", its}), 0) << ReadFile(folder + "/last.out");
      char shown[32];
      std::snprintf(shown, sizeof shown, "REG_DWORD    0x%x\n", i);
      ASSERT_NE(ReadFile(folder + "/last.out").find(shown), std::string::npos) << ReadFile(folder + "/last.out");
    }
    ASSERT_EQ(DeletedFilesHeld(writer.Pid(), root), std::vector<std::string>{});
    ASSERT_EQ(DeletedFilesHeld(reader.Pid(), root), std::vector<std::string>{});
  }
  EXPECT_EQ(reader.End(), 0);
  EXPECT_EQ(writer.End(), 0);

  ASSERT_EQ(Run(bob, {"reg", "query", path}), 0) << ReadFile(folder + "/last.out");
  const std::string all = ReadFile(folder + "/last.out");
  int values = 0;
  for (std::size_t at = 0; (at = all.find("REG_DWORD", at)) != std::string::npos; ++at) ++values;
  EXPECT_EQ(values, 200);
}

// The statistics folder is root's alone: no user adds, removes, renames or
// replaces anything in it, nor makes any name there. The database and its
// log and shared-memory index are root's files (0666), which every user's
// jobs write: every user's bookings go on, and root reads them with sqlite3.
// Where a program that does not keep the log and index (sqlite3 writing)
// took them away, no user makes them anew: a booking waits, saying which is
// missing and who may make it, until a repair has made them, and is written
// with its user's next job; the repair leaves nothing of its own in the
// folder. The removal of the installation keeps them beside the database.
TEST_F(UsersShare, TheStatisticsDatabasesSideFilesAreTheInstallationsOwn) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string statistics = root + "/Users/Public/Documents/Ulmer/Sparlo", database = statistics + "/Sparlo.sdf";
  const auto sideFiles = [&] {
    std::vector<ino_t> inodes;
    for (const char* suffix : {"-wal", "-shm"}) {
      struct stat st {};
      EXPECT_EQ(::lstat((database + suffix).c_str(), &st), 0) << suffix;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << suffix;
      EXPECT_EQ(st.st_uid, 0u) << suffix;
      EXPECT_EQ(st.st_mode & 07777, 0666u) << suffix;
      inodes.push_back(st.st_ino);
    }
    return inodes;
  };
  const auto names = [&] { return NamesIn(statistics); };
  const std::set<std::string>& installed = kInstalledStatistics;
  uid_t owner = 1;
  unsigned mode = 0;
  Owned(statistics, owner, mode);
  EXPECT_EQ(owner, 0u);
  EXPECT_EQ(mode, 0755u);
  EXPECT_EQ(names(), installed);
  const std::vector<ino_t> placed = sideFiles();
  const std::string his = bob.home + "/x";
  const auto bobTries = [&](const char* attempt, const std::string& name) {
    return testing_support::RunAs(bob, {"sh", "-c", attempt, "try", statistics + "/" + name, his},
                                  {"PATH=/usr/bin:/bin"});
  };
  const std::vector<const char*> making = {"ln -sf \"$2\" \"$1\"", "mkfifo \"$1\"", ": > \"$2\" && mv -f \"$2\" \"$1\"",
                                           "ln -f \"$2\" \"$1\"", "mkdir \"$1\""};
  for (const char* name : {"Sparlo.sdf", "Sparlo.sdf-wal", "Sparlo.sdf-shm"}) {
    for (const char* attempt : {"rm -f \"$1\"", "mv \"$1\" \"$1.his\""}) EXPECT_NE(bobTries(attempt, name), 0) << attempt << " " << name;
    for (const char* attempt : making) EXPECT_NE(bobTries(attempt, name), 0) << attempt << " " << name;
  }
  for (const char* name : {"Sparlo.sdf-journal", ".Sparlo.sdf.1.building", "his"}) {
    for (const char* attempt : making) EXPECT_NE(bobTries(attempt, name), 0) << attempt << " " << name;
    EXPECT_NE(bobTries(": > \"$1\"", name), 0) << name;
  }
  EXPECT_EQ(names(), installed);
  EXPECT_EQ(sideFiles(), placed);
  for (const auto* user : {&alice, &bob})
    ASSERT_EQ(Run(*user, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
        << ReadFile(folder + "/last.out");
  EXPECT_EQ(Booked(), alice.name + "|1\n" + bob.name + "|1\n");
  const std::string out = folder + "/sqlite.out";
  ASSERT_EQ(RunProgram({"/usr/bin/sqlite3", "-readonly", database, "select count(*) from UsageHistory"}, "", out), 0);
  EXPECT_EQ(ReadFile(out), "2\n");
  EXPECT_EQ(sideFiles(), placed);

  // sqlite3 writing takes the log and index away at its end; nobody else
  // may give their names to anything, not even the database itself.
  ASSERT_EQ(RunProgram({"/usr/bin/sqlite3", database, "select count(*) from UsageHistory"}, "", out), 0);
  EXPECT_EQ(ReadFile(out), "2\n");
  EXPECT_FALSE(fs::exists(database + "-wal"));
  EXPECT_NE(testing_support::RunAs(bob, {"ln", database, database + "-wal"}, {"PATH=/usr/bin:/bin"}), 0);
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  EXPECT_FALSE(fs::exists(database + "-wal"));
  const std::string log = ReadFile(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("The job could not be booked in the statistics database " + database + ": " + database +
                     "-wal is missing, and only root may make it in " + statistics),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The booking is kept and written with a later job."), std::string::npos) << log;
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", out, true), 0) << ReadFile(out);
  EXPECT_EQ(names(), installed);
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  EXPECT_EQ(Booked(), alice.name + "|1\n" + bob.name + "|1\n" + alice.name + "|1\n" + alice.name + "|1\n");

  const std::vector<ino_t> kept = sideFiles();
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}, "", out, true), 0) << ReadFile(out);
  EXPECT_EQ(sideFiles(), kept);
}

// Root's plain sqlite3 takes the statistics database's log and index away
// at its end, and no user may make them again. The queue's backend, which
// the print service runs as root for every job, does: Alice's next job from
// an application is booked, and with it the job she printed meanwhile with
// `spool print`, whose booking waited; each booking's file goes once it is
// written. Nothing Bob does meanwhile stands at their names, and his links
// of them (or of the database) elsewhere stop no booking.
TEST_F(UsersShare, AfterRootsSqlite3TheQueueMakesTheSideFilesAgainAndTheBookingsThatWaitedAreWritten) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  const std::string database = root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf";
  const auto fromAnApplication = [&] {
    const int id = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "memo", document});
    ASSERT_NE(id, 0) << LpSaid();
    EXPECT_EQ(Follow(id).end, platform::cups::JobEnd::Completed);
  };
  const auto rootsSqlite3 = [&](const std::string& rows) {
    const std::string out = folder + "/sqlite.out";
    ASSERT_EQ(RunProgram({"/usr/bin/sqlite3", database, "select count(*) from UsageHistory"}, "", out), 0)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(out), rows);
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(database + suffix)) << suffix;
  };
  // Alice's bookings that wait, once her jobs have ended (a written one goes).
  const auto waiting = [&] {
    setup_tests::WaitForTheJobsOf(cups.Socket());
    int count = 0;
    const fs::path bookings = Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Bookings";
    for (const auto& entry : fs::directory_iterator(bookings)) count += entry.path().extension() == ".booking";
    return count;
  };
  const std::string one = alice.name + "|1\n";
  fromAnApplication();
  EXPECT_EQ(Booked(), one);
  rootsSqlite3("1\n");
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  EXPECT_EQ(waiting(), 1);
  fromAnApplication();
  EXPECT_EQ(Booked(), one + one + one);
  EXPECT_EQ(waiting(), 0);
  for (const char* suffix : {"-wal", "-shm"}) {
    uid_t owner = 1;
    unsigned mode = 0;
    Owned(database + suffix, owner, mode);
    EXPECT_EQ(owner, 0u) << suffix;
    EXPECT_EQ(mode, 0666u) << suffix;
  }

  rootsSqlite3("3\n");
  const auto bobDoes = [&](const std::string& command) {
    return testing_support::RunAs(bob, {"sh", "-c", command, "try", database, bob.home}, {"PATH=/usr/bin:/bin"});
  };
  EXPECT_NE(bobDoes("ln \"$1\" \"$1-wal\""), 0);
  EXPECT_NE(bobDoes("ln -s \"$1\" \"$1-shm\""), 0);
  fromAnApplication();
  EXPECT_EQ(Booked(), one + one + one + one);
  ASSERT_EQ(bobDoes("ln \"$1-wal\" \"$2/wal\" && ln \"$1-shm\" \"$2/shm\" && ln \"$1\" \"$2/db\""), 0);
  fromAnApplication();
  EXPECT_EQ(Booked(), one + one + one + one + one);
  EXPECT_EQ(waiting(), 0);
  EXPECT_EQ(cups.ErrorLog().find("not a file of this installation"), std::string::npos) << cups.ErrorLog();
}

// Three users of the installation for every user.
class ThreeUsersShare : public setup_tests::SystemInstallation {
 protected:
  ThreeUsersShare() : SystemInstallation(3) {}
};

// An installation made before left the statistics folder every user's
// (sticky) after root's plain sqlite3 took the database's log and index
// away. Bob gives the database itself their names (a hard link needs no
// more than his right to write it); Carol writes garbage at the journal's
// name, leaves a folder with a file in it and plants links at the names a
// database set-up of the next processes would build under. Root's repair,
// which runs before any program of this installation uses the database,
// takes the folder back: it is root's alone again, everything the users
// made is gone (the repair says so), never followed, nothing of the repair
// stays, and none of it was ever used: the database is whole and keeps
// every row, and Alice's next job is booked in it.
//
// Then root removes the database to start afresh. Alice's booking waits,
// saying why. Bob can put nothing at its name now; in a folder every user's
// again, he puts a link there to a database of his own. Root's repair
// removes the link (never followed) and sets up a database of root's own,
// in which Alice's next job is booked, with the one that waited; Bob's
// database stays as it was.
TEST_F(ThreeUsersShare, WhatOtherUsersPutBesideTheStatisticsDatabaseIsNeverUsed) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const auto& carol = users[2];
  const std::string statistics = root + "/Users/Public/Documents/Ulmer/Sparlo", database = statistics + "/Sparlo.sdf";
  const std::string out = folder + "/sqlite.out";
  const auto rootsSqlite3 = [&](const std::vector<std::string>& options, const std::string& sql) {
    std::vector<std::string> argv{"/usr/bin/sqlite3"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {database, sql});
    EXPECT_EQ(RunProgram(argv, "", out), 0) << ReadFile(out);
    return ReadFile(out);
  };
  const auto as = [&](const platform::LinuxAccount& user, const std::string& command) {
    return testing_support::RunAs(user, {"sh", "-c", command, "plant", database, user.home}, {"PATH=/usr/bin:/bin"});
  };
  const auto print = [&](const platform::LinuxAccount& user) {
    ASSERT_EQ(Run(user, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
        << ReadFile(folder + "/last.out");
  };
  const auto repair = [&] {
    const std::string said = folder + "/repair.out";
    EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", said, true), 0) << ReadFile(said);
    return ReadFile(said);
  };
  const auto names = [&] { return NamesIn(statistics); };
  const std::set<std::string>& installed = kInstalledStatistics;
  print(bob);
  print(carol);
  EXPECT_EQ(Booked(), bob.name + "|1\n" + carol.name + "|1\n");

  EXPECT_EQ(rootsSqlite3({}, "select count(*) from UsageHistory"), "2\n");
  ASSERT_FALSE(fs::exists(database + "-wal"));
  ASSERT_FALSE(fs::exists(database + "-shm"));
  ASSERT_EQ(::chmod(statistics.c_str(), 01777), 0);
  ASSERT_EQ(as(bob, "ln \"$1\" \"$1-wal\" && ln \"$1\" \"$1-shm\""), 0);
  ASSERT_EQ(as(carol, "head -c 4096 /dev/urandom > \"$1-journal\" && mkdir \"$1.hers\" && : > \"$1.hers/inside\""), 0);
  const std::string lastPid = ReadFile("/proc/sys/kernel/ns_last_pid");
  ASSERT_EQ(testing_support::RunAs(carol,
                                   {"python3", "-c",
                                    "import os, sys\nfor pid in range(int(sys.argv[2]) + 1, int(sys.argv[2]) + 501):\n"
                                    "    os.symlink(sys.argv[3], '%s/.Sparlo.sdf.%d.building' % (sys.argv[1], pid))\n",
                                    statistics, lastPid, carol.home},
                                   {"PATH=/usr/bin:/bin"}),
            0);

  // Carol's 502 names are said, the first ten one by one.
  const std::string said = repair();
  int named = 0;
  for (std::size_t at = 0; (at = said.find(" that " + carol.name + " made) was removed, not followed", at)) !=
                           std::string::npos;
       ++at)
    ++named;
  EXPECT_EQ(named, 10) << said;
  EXPECT_NE(said.find("492 more names that users made in " + statistics + " were removed, not followed"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(database + "-wal was removed, not followed (it is the database file itself under another name "
                                 "(a hard link)), and made again"),
            std::string::npos)
      << said;
  EXPECT_EQ(names(), installed);
  uid_t owner = 1;
  unsigned mode = 0;
  Owned(statistics, owner, mode);
  EXPECT_EQ(mode, 0755u);
  struct stat db {};
  ASSERT_EQ(::lstat(database.c_str(), &db), 0);
  EXPECT_EQ(db.st_nlink, 1u);
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat side {};
    ASSERT_EQ(::lstat((database + suffix).c_str(), &side), 0);
    EXPECT_TRUE(S_ISREG(side.st_mode)) << suffix;
    EXPECT_EQ(side.st_uid, 0u) << suffix;
    EXPECT_EQ(side.st_nlink, 1u) << suffix;
    EXPECT_NE(side.st_ino, db.st_ino) << suffix;
  }
  EXPECT_EQ(rootsSqlite3({"-readonly"}, "pragma integrity_check"), "ok\n");
  print(alice);
  EXPECT_EQ(Booked(), bob.name + "|1\n" + carol.name + "|1\n" + alice.name + "|1\n");

  // Afresh: meanwhile a booking waits, saying why.
  for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_TRUE(fs::remove(database + suffix)) << suffix;
  EXPECT_NE(as(bob, "ln -s \"$2/his.sdf\" \"$1\""), 0);
  print(alice);
  const std::string log = ReadFile(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("The job could not be booked in the statistics database " + database + ": " + database +
                     " is missing, and only root may make it in " + statistics),
            std::string::npos)
      << log;
  ASSERT_EQ(::chmod(statistics.c_str(), 01777), 0);
  ASSERT_EQ(as(bob, "sqlite3 \"$2/his.sdf\" 'create table UsageHistory (x)' && chmod 666 \"$2/his.sdf\" && "
                    "chmod 755 \"$2\" && ln -s \"$2/his.sdf\" \"$1\""),
            0);
  const std::string his = ReadFile(bob.home + "/his.sdf");
  EXPECT_NE(repair().find(database + " (a symbolic link that " + bob.name + " made) was removed, not followed"),
            std::string::npos);
  EXPECT_EQ(names(), installed);
  ASSERT_EQ(::lstat(database.c_str(), &db), 0);
  EXPECT_TRUE(S_ISREG(db.st_mode));
  EXPECT_EQ(db.st_uid, 0u);
  print(alice);
  EXPECT_EQ(Booked(), alice.name + "|1\n" + alice.name + "|1\n");  // with the one that waited
  EXPECT_EQ(ReadFile(bob.home + "/his.sdf"), his);
}

// Beside Alice's hive nobody else makes anything: it is in her profile
// folder at home, and the machine root's folder of hives is root's.
TEST_F(UsersShare, NobodyMakesAnythingBesideAnotherUsersHive) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  for (const std::string& hive : {Profile(alice) + "/user.hive", root + "/registry/users/" + alice.name + ".hive"})
    for (const char* suffix : {"-wal", "-shm"})
      EXPECT_NE(testing_support::RunAs(bob, {"mkfifo", "-m", "0644", hive + suffix}, {"PATH=/usr/bin:/bin"}), 0)
          << hive + suffix;
  EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
}

}  // namespace
