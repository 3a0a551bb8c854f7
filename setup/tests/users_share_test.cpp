// What the users of the installation for every user share while their
// programs run, with real Linux users (made for the test when it runs as
// root): the machine's settings, which the administrator writes and every
// user reads at once, and the shared data folder, in which every user's jobs
// write the statistics, but nobody may take the place of its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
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

// The statistics database's log and shared-memory index are the
// installation's: root's files, which every user's jobs write as they write
// the database, and which in the shared (sticky) folder no other user may
// remove, rename or replace, nor take their names. Every user's bookings go
// on and root reads them with sqlite3. Where a program that does not keep
// them (sqlite3 writing) took them away, no user makes them anew: a booking
// waits until a repair has made them, and is written with its user's next
// job. The removal of the installation keeps them beside the database.
TEST_F(UsersShare, TheStatisticsDatabasesSideFilesAreTheInstallationsOwn) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string database = root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf";
  const auto sideFiles = [&] {
    std::vector<ino_t> inodes;
    for (const auto& [suffix, mode] :
         {std::pair{"-wal", 0666u}, std::pair{"-shm", 0666u}, std::pair{"-journal", 0644u}}) {
      struct stat st {};
      EXPECT_EQ(::lstat((database + suffix).c_str(), &st), 0) << suffix;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << suffix;
      EXPECT_EQ(st.st_uid, 0u) << suffix;
      EXPECT_EQ(st.st_mode & 07777, mode) << suffix;
      inodes.push_back(st.st_ino);
    }
    return inodes;
  };
  const std::vector<ino_t> placed = sideFiles();
  const std::string his = bob.home + "/x";
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    for (const char* attempt : {"rm -f \"$1\"", "mv \"$1\" \"$1.his\"", "ln -sf \"$2\" \"$1\"", "mkfifo \"$1\"",
                                ": > \"$2\" && mv -f \"$2\" \"$1\"", "ln -f \"$2\" \"$1\""})
      EXPECT_NE(testing_support::RunAs(bob, {"sh", "-c", attempt, "try", database + suffix, his},
                                       {"PATH=/usr/bin:/bin"}),
                0)
          << attempt << " " << suffix;
  // Nor may he write the journal, which stays empty.
  EXPECT_NE(testing_support::RunAs(bob, {"sh", "-c", "echo garbage >> \"$1\"", "try", database + "-journal"},
                                   {"PATH=/usr/bin:/bin"}),
            0);
  EXPECT_EQ(sideFiles(), placed);
  for (const auto* user : {&alice, &bob})
    ASSERT_EQ(Run(*user, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
        << ReadFile(folder + "/last.out");
  EXPECT_EQ(Booked(), alice.name + "|1\n" + bob.name + "|1\n");
  const std::string out = folder + "/sqlite.out";
  ASSERT_EQ(RunProgram({"/usr/bin/sqlite3", "-readonly", database, "select count(*) from UsageHistory"}, "", out), 0);
  EXPECT_EQ(ReadFile(out), "2\n");
  EXPECT_EQ(sideFiles(), placed);

  // sqlite3 writing takes the log and index away at its end (the empty
  // journal stays); a link to a file of root's stands at one name (as
  // another user might have left it before).
  const ino_t journal = placed[2];
  ASSERT_EQ(RunProgram({"/usr/bin/sqlite3", database, "select count(*) from UsageHistory"}, "", out), 0);
  EXPECT_EQ(ReadFile(out), "2\n");
  EXPECT_FALSE(fs::exists(database + "-wal"));
  EXPECT_EQ(fs::status(database + "-journal").type(), fs::file_type::regular);
  EXPECT_EQ(fs::file_size(database + "-journal"), 0u);
  const std::string aside = WriteFile(folder + "/aside", "root's");
  fs::create_symlink(aside, database + "-shm");
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  EXPECT_FALSE(fs::exists(database + "-wal"));
  const std::string log = ReadFile(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("The job could not be booked in the statistics database " + database + ": " + database +
                     "-wal is missing, and in a folder every user writes into only root, who owns the database, "
                     "may make it"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The booking is kept and written with a later job."), std::string::npos) << log;
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", out, true), 0) << ReadFile(out);
  EXPECT_EQ(sideFiles()[2], journal);
  EXPECT_EQ(ReadFile(aside), "root's");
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
// `spool print`, whose booking waited. A file Bob puts at one of their names
// meanwhile is never used: the backend removes it before the next job, and
// the print service's log says so.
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
  // Alice's bookings that wait, once her jobs have ended (a written one
  // stays only as long as its hand-over's record, saying so).
  const auto waiting = [&] {
    setup_tests::WaitForTheJobsOf(cups.Socket());
    int count = 0;
    const fs::path bookings = Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Bookings";
    for (const auto& entry : fs::directory_iterator(bookings))
      count += entry.path().extension() == ".booking" && ReadFile(entry.path()).find("\nbooked\n") == std::string::npos;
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
  const std::string his = database + "-wal";
  ASSERT_EQ(testing_support::RunAs(bob, {"sh", "-c", ": > \"$1\" && chmod 666 \"$1\"", "plant", his},
                                   {"PATH=/usr/bin:/bin"}),
            0);
  fromAnApplication();
  EXPECT_EQ(waiting(), 0);
  EXPECT_EQ(Booked(), one + one + one + one);
  EXPECT_NE(cups.ErrorLog().find(his + " was not a file of this installation: it belongs to " +
                                 bob.name + ", not to root, who owns the database"),
            std::string::npos)
      << cups.ErrorLog();
  uid_t owner = 1;
  unsigned mode = 0;
  Owned(his, owner, mode);
  EXPECT_EQ(owner, 0u);
}

// Three users of the installation for every user.
class ThreeUsersShare : public setup_tests::SystemInstallation {
 protected:
  ThreeUsersShare() : SystemInstallation(3) {}
};

// Root's plain sqlite3 took the statistics database's log and index away,
// and the journal's name is free too (as an installation made before kept
// nothing there). Bob gives the database itself the names of the log and
// index (a hard link needs no more than his right to write it), Carol writes
// garbage at the journal's name. None of it is ever used: Alice's `spool
// print` meanwhile is not booked, and her log says which file was refused
// and why; her next job from an application is booked, with the one that
// waited, because the queue's backend removes all three and makes them
// again, saying so in the print service's log. The database keeps every
// row, and root's sqlite3 reads it.
TEST_F(ThreeUsersShare, WhatOtherUsersPutBesideTheStatisticsDatabaseIsNeverUsed) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const auto& carol = users[2];
  JoinPrintService();
  const std::string database = root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf";
  const std::string out = folder + "/sqlite.out";
  const auto rootsSqlite3 = [&](const std::vector<std::string>& options, const std::string& sql) {
    std::vector<std::string> argv{"/usr/bin/sqlite3"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {database, sql});
    EXPECT_EQ(RunProgram(argv, "", out), 0) << ReadFile(out);
    return ReadFile(out);
  };
  const auto fromAnApplication = [&](const platform::LinuxAccount& user) {
    const int id = Lp(user, {"-d", "Tovik_Sparlo", "-t", "memo", document});
    ASSERT_NE(id, 0) << LpSaid();
    EXPECT_EQ(Follow(id).end, platform::cups::JobEnd::Completed);
  };
  fromAnApplication(bob);
  fromAnApplication(carol);
  EXPECT_EQ(Booked(), bob.name + "|1\n" + carol.name + "|1\n");

  EXPECT_EQ(rootsSqlite3({}, "select count(*) from UsageHistory"), "2\n");
  ASSERT_FALSE(fs::exists(database + "-wal"));
  ASSERT_FALSE(fs::exists(database + "-shm"));
  ASSERT_TRUE(fs::remove(database + "-journal"));
  const auto as = [&](const platform::LinuxAccount& user, const std::string& command) {
    return testing_support::RunAs(user, {"sh", "-c", command, "plant", database}, {"PATH=/usr/bin:/bin"});
  };
  ASSERT_EQ(as(bob, "ln \"$1\" \"$1-wal\" && ln \"$1\" \"$1-shm\""), 0);
  ASSERT_EQ(as(carol, "head -c 4096 /dev/urandom > \"$1-journal\""), 0);
  const std::string garbage = ReadFile(database + "-journal");

  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  const std::string log = ReadFile(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("The job could not be booked in the statistics database " + database + ": " + database +
                     "-wal is not used: it is the database file itself under another name (a hard link)"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("The system cannot find the file specified"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(database + "-journal"), garbage);

  fromAnApplication(alice);
  EXPECT_EQ(Booked(), bob.name + "|1\n" + carol.name + "|1\n" + alice.name + "|1\n" + alice.name + "|1\n");
  const std::string said = cups.ErrorLog();
  for (const auto& [suffix, found] :
       {std::pair{"-wal", "it is the database file itself under another name (a hard link)"},
        std::pair{"-shm", "it is the database file itself under another name (a hard link)"},
        std::pair{"-journal", "it belongs to "}}) {
    EXPECT_NE(said.find(database + suffix + " was not a file of this installation: " + found), std::string::npos)
        << suffix << "\n" << said;
    struct stat db {}, side {};
    ASSERT_EQ(::lstat(database.c_str(), &db), 0);
    ASSERT_EQ(::lstat((database + suffix).c_str(), &side), 0);
    EXPECT_TRUE(S_ISREG(side.st_mode)) << suffix;
    EXPECT_EQ(side.st_uid, 0u) << suffix;
    EXPECT_EQ(side.st_nlink, 1u) << suffix;
    EXPECT_NE(side.st_ino, db.st_ino) << suffix;
    EXPECT_EQ(db.st_nlink, 1u);
  }
  EXPECT_NE(said.find(carol.name + ", not to root, who owns the database"), std::string::npos) << said;
  EXPECT_EQ(fs::file_size(database + "-journal"), 0u);
  EXPECT_EQ(rootsSqlite3({"-readonly"}, "pragma integrity_check"), "ok\n");
  EXPECT_EQ(rootsSqlite3({"-readonly"}, "select count(*) from UsageHistory"), "4\n");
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
