#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/dynlib.h"
#include "sparlo_test_database.h"
#include "statslib/pelnor_lib.h"
#include "statslib/tarvo_db_client.h"
#include "testing/elf_exports.h"
#include "testing/machine_root_fixture.h"

using statslib_test::kPassword;

namespace {

// The real library, loaded as PelnorRun loads it.
class PelnorLibTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    statslib_test::CreateSparloDatabase(database);
    library = win::LoadLibraryA(testing_support::BinPath("libPelnorLib.so").c_str());
    ASSERT_NE(library, nullptr);
    saveStatistics = reinterpret_cast<SaveUsageStatisticsProc>(win::GetProcAddress(library, "SaveUsageStatistics"));
    saveDetails = reinterpret_cast<SaveUsageDetailsProc>(win::GetProcAddress(library, "SaveUsageDetails"));
    getVersion = reinterpret_cast<GetVersionProc>(win::GetProcAddress(library, "GetVersion"));
    ASSERT_TRUE(saveStatistics && saveDetails && getVersion);
  }
  void TearDown() override { win::FreeLibrary(library); }

  int Job(const char* user, const char* printer, const char* format, const std::string& path = "",
          const char* password = kPassword) {
    return saveStatistics((path.empty() ? database : path).c_str(), "", password, user, printer, format, 3, 50, 0);
  }
  int Page(int job, int page, const std::string& path = "", const char* password = kPassword) {
    return saveDetails((path.empty() ? database : path).c_str(), "", password, job, page, 1, 2, 3, 4, 5, 6, 7, 8);
  }
  // The rows of a query as "a|b|c" lines.
  std::string Rows(const std::string& sql) {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(ado::JetConnectionString(database, kPassword));
    client.OpenQuery(sql);
    std::string text;
    for (; !client.Query().Eof(); client.Query().Next()) {
      for (int i = 0; i < client.Query().FieldCount(); ++i)
        text += (i ? "|" : "") + client.Query().Fields(i).AsString();
      text += "\n";
    }
    return text;
  }

  std::string database = root / "Sparlo.sdf";
  win::HMODULE library = nullptr;
  SaveUsageStatisticsProc saveStatistics = nullptr;
  SaveUsageDetailsProc saveDetails = nullptr;
  GetVersionProc getVersion = nullptr;
};

TEST_F(PelnorLibTest, JobsAreNumberedAndNamesFoundOrAdded) {
  struct Case {
    const char* user;
    const char* printer;
    const char* format;
  } jobs[] = {
      {"alice", "Laser 1", ""},        {"ALICE", "laser 1", ""},      {"O'Brien", "O'Brien's \"Best\"", ""},
      {"bob", "Say \"Hi\"", ""},       {"bob", "Anything", "PDF"},    {"carol", "Whatever", "IMAGE"},
      {"carol", "x'); DROP TABLE Users; --", "TIFF"},
  };
  int expected = 0;
  for (const Case& job : jobs) EXPECT_EQ(Job(job.user, job.printer, job.format), ++expected) << job.user;

  EXPECT_EQ(Rows("select UserID, UserName from Users order by UserID"), "1|alice\n2|O'Brien\n3|bob\n4|carol\n");
  // PDF, IMAGE and any new format go to printer 1 and add no printer.
  EXPECT_EQ(Rows("select PrinterID, PrinterName from Printer order by PrinterID"),
            "1|PDF & Images\n2|Laser 1\n3|O'Brien's \"Best\"\n4|Say \"Hi\"\n");
  EXPECT_EQ(Rows("select PrintOutFormatID, PrintOutFormat from PrintOutFormat order by 1"), "1|\n2|PDF\n3|IMAGE\n4|TIFF\n");
  EXPECT_EQ(Rows("select JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting, IsCheckDocument "
                 "from UsageHistory order by JobID"),
            "1|1|2|1|3|50|0\n2|1|2|1|3|50|0\n3|2|3|1|3|50|0\n4|3|4|1|3|50|0\n5|3|1|2|3|50|0\n6|4|1|3|3|50|0\n"
            "7|4|1|4|3|50|0\n");
  EXPECT_EQ(Rows("select count(*) from UsageHistory where PrintTime is null"), "0\n");
}

// A booking kept until it is written is written once: its key goes into
// the database with its row, in one transaction, so that writing it again
// (its run ended before it could note that it was written) gives the same
// job number and no second row. A booking written late carries the (local)
// time its job printed; its number is still the next one. A time no
// calendar holds writes nothing.
TEST_F(PelnorLibTest, ABookingIsWrittenOnceWithTheTimeItsJobPrinted) {
  auto saveOnce =
      reinterpret_cast<SaveUsageStatisticsOnceProc>(win::GetProcAddress(library, "SaveUsageStatisticsOnce"));
  ASSERT_NE(saveOnce, nullptr);
  std::tm printed{};
  printed.tm_year = 101, printed.tm_mon = 1, printed.tm_mday = 3, printed.tm_hour = 4, printed.tm_min = 5;
  printed.tm_sec = 6, printed.tm_isdst = -1;
  const std::int64_t time = std::mktime(&printed);
  ASSERT_EQ(Job("alice", "Laser 1", ""), 1);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "bob", "Laser 1", "", 2, 25, 1, time, "job-1"), 2);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "bob", "Laser 1", "", 2, 25, 1, time, "job-1"), 2);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "carol", "Laser 1", "", 4, 50, 0, 0, "7-urn:uuid:1"), 3);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "bob", "Laser 1", "", 2, 25, 1, INT64_MAX, "job-2"), 0);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "bob", "Laser 1", "", 2, 25, 1, time, ""), 0);
  ASSERT_EQ(Job("alice", "Laser 1", ""), 4);
  EXPECT_EQ(saveOnce(database.c_str(), "", kPassword, "carol", "Laser 1", "", 4, 50, 0, 0, "7-urn:uuid:1"), 3);
  EXPECT_EQ(Rows("select JobID, UserID, NumOfPages, SparSetting, IsCheckDocument, typeof(PrintTime), "
                 "strftime('%Y', PrintTime) > '2002' from UsageHistory order by JobID"),
            "1|1|3|50|0|text|1\n2|2|2|25|1|text|0\n3|3|4|50|0|text|1\n4|1|3|50|0|text|1\n");
  EXPECT_EQ(Rows("select PrintTime from UsageHistory where JobID = 2"), "2001-02-03 04:05:06\n");
  EXPECT_EQ(Rows("select BookingKey, JobID from Bookings order by JobID"), "job-1|2\n7-urn:uuid:1|3\n");
}

TEST_F(PelnorLibTest, EachPageGetsOneRow) {
  ASSERT_EQ(Job("alice", "Laser 1", ""), 1);
  EXPECT_EQ(Page(1, 1), 0);
  EXPECT_EQ(Page(1, 2), 0);
  EXPECT_EQ(Page(1, 1), -1);  // a second row for the same page
  EXPECT_EQ(Rows("select * from UsageDetails order by PageNo"), "1|1|1|2|3|4|5|6|7|8\n1|2|1|2|3|4|5|6|7|8\n");
}

TEST_F(PelnorLibTest, FilesThatCannotBeOpenedGiveZeroAndStayUntouched) {
  ASSERT_EQ(Job("alice", "Laser 1", ""), 1);
  std::string garbage = testing_support::WriteFile(root / "garbage.sdf", std::string(3000, 'g'));
  std::string foreign = root / "foreign.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE UsageHistory (JobID INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string missing = root / "missing.sdf", fifo = root / "pipe.sdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opened, it would wait for a writer for ever
  std::string before = testing_support::ReadFile(database), foreignBefore = testing_support::ReadFile(foreign);

  EXPECT_EQ(Job("alice", "Laser 1", "", database, "wrong"), 0);
  EXPECT_EQ(Page(1, 5, database, "wrong"), 0);
  for (const std::string& path : {missing, garbage, foreign, fifo, root.Path()}) {
    EXPECT_EQ(Job("alice", "Laser 1", "", path), 0) << path;
    EXPECT_EQ(Page(1, 5, path), 0) << path;
  }
  EXPECT_EQ(saveStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(testing_support::ReadFile(garbage), std::string(3000, 'g'));
  EXPECT_EQ(testing_support::ReadFile(foreign), foreignBefore);
  EXPECT_EQ(Rows("select count(*) from UsageDetails"), "0\n");
  EXPECT_EQ(Rows("select count(*) from UsageHistory"), "1\n");
}

TEST_F(PelnorLibTest, AFailingJobLeavesNoRowsBehind) {
  // Without the Printer table a printed job fails after its user was added:
  // the whole job rolls back.
  {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(ado::JetConnectionString(database, kPassword));
    client.Connection().Execute("DROP TABLE Printer");
  }
  EXPECT_EQ(Job("newuser", "Laser 1", ""), 0);
  EXPECT_EQ(Rows("select count(*) from Users"), "0\n");
  EXPECT_EQ(Rows("select count(*) from UsageHistory"), "0\n");
  EXPECT_EQ(Job("newuser", "Laser 1", "PDF"), 1);  // PDF jobs need no printer look-up
}

// Another program in a long transaction: the call gives up after a few
// seconds (0) rather than wait out the 60 s of the other programs, and the
// next job after that transaction is recorded. The holder lets go after 30 s
// at the latest, so a call that waited it out would record the job.
TEST_F(PelnorLibTest, AWriterHoldingTheDatabaseMakesTheCallGiveUp) {
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, done = false;
  std::thread holder([&] {
    ado::TADOConnection connection;
    connection.SetConnectionString(ado::JetConnectionString(database, kPassword));
    connection.Open();
    connection.BeginTrans();
    connection.Execute("insert into Users values (99, 'holder')");
    std::unique_lock lock(mutex);
    holding = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
    connection.CommitTrans();
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return holding; });
  }
  EXPECT_EQ(Job("alice", "Laser 1", ""), 0);
  {
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  }
  holder.join();
  EXPECT_EQ(Job("alice", "Laser 1", ""), 1);
  EXPECT_EQ(Rows("select UserID, UserName from Users order by UserID"), "99|holder\n100|alice\n");
}

// One job through the real library in a process of its own, as `user` when
// given; the writer's exit code (0: the job and its pages were recorded).
int WriteJobAs(const std::string& database, const passwd* user) {
  const std::string program = testing_support::BinPath("statslib_job_writer");
  const std::string library = testing_support::BinPath("libPelnorLib.so");
  const pid_t pid = fork();
  if (pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
    execl(program.c_str(), program.c_str(), library.c_str(), database.c_str(), kPassword, "0", "1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A file that was read-only for a while (its mode, a read-only mount): the
// job then fails, and the first job after it is writable again is recorded.
// File modes bind only a user who is not root: as root the jobs run as an
// unprivileged user who owns the folder and the file.
TEST_F(PelnorLibTest, AFileThatWasReadOnlyForAWhileRecordsAgainOnceWritable) {
  const passwd* user = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (geteuid() == 0 && user == nullptr) GTEST_SKIP() << "running as root without a user \"nobody\" to run the jobs";
  const std::string folder = root / "shared", shared = folder + "/Sparlo.sdf";
  std::filesystem::create_directory(folder);
  statslib_test::CreateSparloDatabase(shared);
  if (user) {
    ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);
    for (const std::string& path : {folder, shared}) ASSERT_EQ(chown(path.c_str(), user->pw_uid, user->pw_gid), 0);
  }
  EXPECT_EQ(WriteJobAs(shared, user), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0444), 0);
  EXPECT_EQ(WriteJobAs(shared, user), 1);
  ASSERT_EQ(chmod(shared.c_str(), 0644), 0);
  EXPECT_EQ(WriteJobAs(shared, user), 0);
  EXPECT_EQ(WriteJobAs(shared, user), 0);
  database = shared;
  EXPECT_EQ(Rows("select JobID from UsageHistory order by JobID"), "1\n2\n3\n");
  EXPECT_EQ(Rows("select count(*) from UsageDetails"), "6\n");
}

TEST_F(PelnorLibTest, TheLibraryExportsOnlyItsFunctions) {
  EXPECT_EQ(testing_support::ExportedSymbols(testing_support::BinPath("libPelnorLib.so")),
            (std::set<std::string>{"GetVersion", "SaveUsageDetails", "SaveUsageStatistics", "SaveUsageStatisticsOnce"}));
}

TEST_F(PelnorLibTest, GetVersionFollowsTheTwoCallRule) {
  std::int32_t size = 0;
  getVersion(nullptr, &size);
  ASSERT_GT(size, 1);
  std::string full(size, 'x');
  getVersion(full.data(), &size);
  EXPECT_EQ(full.back(), '\0');
  EXPECT_EQ(std::string(full.c_str()).size() + 1, static_cast<std::size_t>(size));
  EXPECT_NE(std::string(full.c_str()).find('.'), std::string::npos);
  // A buffer one byte short gets what fits and its zero, nothing beyond.
  std::string shorter(size + 2, 'x');
  std::int32_t shortSize = size - 1;
  getVersion(shorter.data(), &shortSize);
  EXPECT_EQ(std::string(shorter.c_str()), std::string(full.c_str()).substr(0, size - 2));
  EXPECT_EQ(shorter[size], 'x');
  getVersion(nullptr, nullptr);  // no size: nothing happens
}

}  // namespace
