#include "framework7/product/tarvo_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

using testing_support::ReadFile;

class TarvoLogTest : public testing_support::MachineRootTest {};

TEST_F(TarvoLogTest, EachCallAppendsOneLineWithTheTime) {
  const std::string log = root / "Sparlo.log";
  CTarvoLog::Write(log, "Database setup failed!", true);
  EXPECT_TRUE(std::regex_match(ReadFile(log),
                               std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\tDatabase setup failed!\r\n)")))
      << ReadFile(log);
  // Line breaks in the text are written unchanged; without time the text stands alone.
  CTarvoLog::Write(log, "one\r\ntwo", false);
  EXPECT_EQ(ReadFile(log).substr(ReadFile(log).find("!\r\n") + 3), "one\r\ntwo\r\n");
}

TEST_F(TarvoLogTest, ErrorsAreSwallowed) {
  CTarvoLog::Write("", "nothing", true);
  CTarvoLog::Write(root / "no/such/folder/Sparlo.log", "lost", true);
  CTarvoLog::Write(root.Path(), "a folder is no file", true);
  SUCCEED();
}

// A FIFO that took the log's name never holds the caller up, not even when
// something reads it, and receives nothing.
TEST_F(TarvoLogTest, AFifoInPlaceOfTheLogIsLeftAlone) {
  const std::string fifo = root / "Sparlo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  CTarvoLog::Write(fifo, "not for a pipe", true);
  char line[64];
  EXPECT_EQ(read(reader, line, sizeof line), 0);  // no writer came, nothing arrived
  close(reader);
}

TEST_F(TarvoLogTest, LinesOfConcurrentWritersNeverMix) {
  const std::string log = root / "Sparlo.log";
  const std::string text(300, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) CTarvoLog::Write(log, std::to_string(t) + text, false);
    });
  for (auto& w : writers) w.join();
  const std::string all = ReadFile(log);
  size_t lines = 0;
  for (size_t start = 0; start < all.size(); ++lines) {
    const size_t end = all.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - start, text.size() + 1);
    start = end + 2;
  }
  EXPECT_EQ(lines, 400u);
}

}  // namespace
}  // namespace fw7
