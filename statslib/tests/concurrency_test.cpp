// Eight processes write jobs at once beside a reader that keeps reading:
// every job gets its own number and every name one row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <thread>

#include "sparlo_test_database.h"
#include "statslib/tarvo_db_client.h"
#include "testing/machine_root_fixture.h"

using statslib_test::kPassword;

namespace {

constexpr int kWriters = 8;
constexpr int kJobsEach = 50;

pid_t StartWriter(const std::string& database, int writer, const std::string& output, int jobs = kJobsEach) {
  std::string program = testing_support::BinPath("statslib_job_writer");
  std::string library = testing_support::BinPath("libPelnorLib.so");
  std::string index = std::to_string(writer), jobCount = std::to_string(jobs);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    execl(program.c_str(), program.c_str(), library.c_str(), database.c_str(), kPassword, index.c_str(),
          jobCount.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::int64_t Count(statslib::CTarvoDBClient& client, const std::string& sql) {
  client.OpenQuery(sql);
  return client.Query().Fields(0).AsInteger();
}

class ConcurrencyTest : public testing_support::MachineRootTest {};

TEST_F(ConcurrencyTest, EightWritersGetDistinctJobNumbers) {
  std::string database = root / "Sparlo.sdf";
  statslib_test::CreateSparloDatabase(database);

  std::atomic<bool> writing{true};
  std::atomic<int> reads{0};
  std::atomic<bool> readerSawDecrease{false};
  std::thread reader([&] {
    std::int64_t last = 0;
    while (writing) {
      statslib::CTarvoDBClient client(nullptr);
      client.Connect(ado::JetConnectionString(database, kPassword) + "Mode=Read;");
      std::int64_t now = Count(client, "select count(*) from UsageHistory");
      if (now < last) readerSawDecrease = true;
      last = now;
      ++reads;
    }
  });

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(StartWriter(database, w, root / ("jobs" + std::to_string(w))));
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  writing = false;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_FALSE(readerSawDecrease);

  std::multiset<int> numbers;
  for (int w = 0; w < kWriters; ++w) {
    std::istringstream lines(testing_support::ReadFile(root / ("jobs" + std::to_string(w))));
    for (int job; lines >> job;) numbers.insert(job);
  }
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kWriters * kJobsEach));
  EXPECT_EQ(numbers.count(0), 0u);
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
  EXPECT_EQ(*numbers.rbegin(), kWriters * kJobsEach);

  statslib::CTarvoDBClient client(nullptr);
  client.Connect(ado::JetConnectionString(database, kPassword));
  EXPECT_EQ(Count(client, "select count(*) from UsageHistory"), kWriters * kJobsEach);
  EXPECT_EQ(Count(client, "select count(*) from UsageDetails"), 2 * kWriters * kJobsEach);
  EXPECT_EQ(Count(client, "select count(*) from Users"), 7);
  EXPECT_EQ(Count(client, "select count(*) from Printer"), 1 + 5);
  EXPECT_EQ(Count(client, "select count(*) from PrintOutFormat"), 3);
}

// A writer killed at whatever point it has reached (SIGKILL: no clean-up)
// loses none of the jobs it was told were recorded, and the next writer
// carries on numbering after them.
TEST_F(ConcurrencyTest, AKilledWriterLosesNothingCommitted) {
  std::string database = root / "Sparlo.sdf";
  statslib_test::CreateSparloDatabase(database);
  const std::string fifo = root / "jobs.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t writer = StartWriter(database, 0, fifo, 1000);
  ASSERT_GT(writer, 0);  // kill(-1) would end every process the user may signal
  FILE* jobs = fopen(fifo.c_str(), "r");
  ASSERT_NE(jobs, nullptr);
  std::vector<int> seen;
  for (int job; seen.size() < 5 && fscanf(jobs, "%d", &job) == 1;) seen.push_back(job);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  fclose(jobs);
  ASSERT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));

  statslib::CTarvoDBClient client(nullptr);
  client.Connect(ado::JetConnectionString(database, kPassword));
  const std::int64_t recorded = Count(client, "select max(JobID) from UsageHistory");
  EXPECT_GE(recorded, 5);
  EXPECT_EQ(Count(client, "select count(*) from UsageHistory"), recorded);
  EXPECT_EQ(Count(client, "select count(*) from UsageHistory where JobID <= 5"), 5);
  client.Disconnect();

  pid_t next = StartWriter(database, 1, root / "next", 1);
  int status = 0;
  waitpid(next, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::stoll(testing_support::ReadFile(root / "next")), recorded + 1);
}

}  // namespace
