/*
 * Tests the support log. Each line gets an 18-character date-and-time prefix. The file is cut back
 * to at most 262144 bytes once it reaches 524288. Messages below the threshold are dropped, and
 * Windows error codes are written with or without a system message and source position. Writers in
 * separate processes must neither lose nor mix lines, and lines that cannot get the file are held
 * and written later. SetUp points the log at a file under the machine root, with threshold 2 and
 * lock patience 5000. The message table tests pick a language column from the user's locale.
 */
#include "support/support_log.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "support/message_table.h"
#include "testing/machine_root_fixture.h"

extern char** environ;

namespace {

class SupportLogTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    path = root / "Sparlo.log";
    SetLogFileName(path.c_str());
    SetLogThreshold(2);
    SetLogLockPatience(5000);
  }
  // A file of exactly `size` bytes made of numbered lines.
  void Fill(size_t size) {
    std::string text;
    // Lines are added until the text reaches the size and then cut, so the last line may be
    // partial.
    for (int i = 0; text.size() < size; ++i) text += "filler line " + std::to_string(i) + "\r\n";
    text.resize(size);
    testing_support::WriteFile(path, text);
  }
  std::string path;
};

TEST_F(SupportLogTest, LinesCarryTheDateAndTimePrefixAndNothingElse) {
  WriteLog("hello %s %d\r\n", "world", 5);
  std::string text = testing_support::ReadFile(path);
  // The prefix is a date and a time with a space after each: 8 + 1 + 8 + 1 = 18 characters, which
  // is the offset the later tests strip.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d hello world 5\r\n)"))) << text;
}

TEST_F(SupportLogTest, TrimStartsAtTheSizeLimit) {
  // At one byte under the limit, TrimLogFile returns 0 and leaves the file alone.
  Fill(524287);
  EXPECT_EQ(TrimLogFile(), 0);
  EXPECT_EQ(testing_support::ReadFile(path).size(), 524287u);
  // At the limit it returns 1. It keeps at most 262144 bytes, starting on a line start, so fewer
  // than 64 bytes are lost to finding that start.
  Fill(524288);
  EXPECT_EQ(TrimLogFile(), 1);
  std::string kept = testing_support::ReadFile(path);
  EXPECT_LE(kept.size(), 262144u);
  EXPECT_GT(kept.size(), 262144u - 64);
  EXPECT_EQ(kept.rfind("filler line ", 0), 0u) << "kept text must start at a line start";
}

TEST_F(SupportLogTest, LogMessageBelowTheThresholdDoesNothingWriteLogWritesAndCuts) {
  Fill(600000);
  // Level 1 is below threshold 2, so the 600000-byte file stays untouched. The level-2 line is
  // written and the file is cut, leaving that line in at most 262144 + 64 bytes.
  LogMessage(1, "not written\r\n");
  EXPECT_EQ(testing_support::ReadFile(path).size(), 600000u);
  LogMessage(2, "at threshold\r\n");
  std::string text = testing_support::ReadFile(path);
  EXPECT_LE(text.size(), 262144u + 64);
  EXPECT_NE(text.find("at threshold\r\n"), std::string::npos);
  EXPECT_EQ(text.find("not written"), std::string::npos);
}

TEST_F(SupportLogTest, LastErrorLinesHaveFourForms) {
  struct Case {
    const char* source;
    win::DWORD code;
    const char* expected;
  } cases[] = {
      {"job.cpp", win::ERROR_FILE_NOT_FOUND,
       "Error Code 2 in File job.cpp, Line 7 : The system cannot find the file specified.\r\n"},
      {"job.cpp", 0xABCDu, "Error Code 43981 in File job.cpp, Line 7\r\n"},
      {nullptr, win::ERROR_ACCESS_DENIED, "Error Code 5: Access is denied.\r\n"},
      {nullptr, 0xABCDu, "Error Code 43981\r\n"},
  };
  // With a source, "in File X, Line N" follows the code, and a system message then comes after " :
  // ". Without a source the message comes straight after ": ". Code 43981 has no system message,
  // so only the code, and the position if given, appears.
  for (const auto& c : cases) {
    testing_support::WriteFile(path, "");
    win::SetLastError(c.code);
    LogLastError(c.source, 7, 2);
    std::string text = testing_support::ReadFile(path);
    ASSERT_GT(text.size(), 18u);
    EXPECT_EQ(text.substr(18), c.expected);
  }
  // The last argument is the level. At 1 it is below the threshold, so nothing is written.
  testing_support::WriteFile(path, "");
  LogLastError("x", 1, 1);
  EXPECT_EQ(testing_support::ReadFile(path), "");
}

TEST_F(SupportLogTest, ManyProcessesAppendingLoseNoLineAndNeverInterleave) {
  const int writers = 6, lines = 300;
  // Six child processes each append 300 lines through the helper program. Every line must match
  // the full pattern and every writer:line pair must appear: 1800 in all.
  std::string program = testing_support::BinPath("support_log_writer");
  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    std::string id = std::to_string(w), count = std::to_string(lines);
    char* argv[] = {program.data(), path.data(), id.data(), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream in(testing_support::ReadFile(path));
  // Lines are split on '\n', so each one still ends in '\r'.
  std::regex line(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d writer (\d+) line (\d+) payload-payload-payload-payload\r)");
  std::set<std::string> seen;
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << "damaged line: " << text;
    seen.insert(m[1].str() + ":" + m[2].str());
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(writers * lines));
}

// A program that holds the log and does nothing with it: lines that cannot
// wait for it are kept, in order, and go out ahead of the next line that gets
// the file; beyond what is kept, the log says how many were lost.
TEST_F(SupportLogTest, LinesHeldBackByAnIdleHolderGoOutAheadOfTheNextLine) {
  // With patience 0, a writer gives up at once when another handle holds the file.
  SetLogLockPatience(0);
  auto hold = [&] {
    // Share mode 0 keeps anyone else from opening the log while this handle is open.
    return win::CreateFileA(path.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_ALWAYS, 0, nullptr);
  };
  const std::string prefix = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d )";

  win::HANDLE holder = hold();
  ASSERT_NE(holder, win::INVALID_HANDLE_VALUE);
  // Writing while the file is held must leave the thread's last error as it was.
  win::SetLastError(1234);
  WriteLog("first %d\r\n", 1);
  LogMessage(2, "second\r\n");
  EXPECT_EQ(win::GetLastError(), 1234u);
  EXPECT_EQ(testing_support::ReadFile(path), "");
  win::CloseHandle(holder);
  WriteLog("third\r\n");
  std::string text = testing_support::ReadFile(path);
  EXPECT_TRUE(std::regex_match(text, std::regex(prefix + "first 1\r\n" + prefix + "second\r\n" + prefix + "third\r\n")))
      << text;

  testing_support::WriteFile(path, "");
  holder = hold();
  ASSERT_NE(holder, win::INVALID_HANDLE_VALUE);
  // 258 lines are written while the file is held. The log keeps 256 of them, "held 2" to "held
  // 257", drops the first 2, and writes a line counting the lost ones ahead of them: 1 + 256 +
  // "free" gives 258 lines.
  for (int i = 0; i < 258; ++i) WriteLog("held %d\r\n", i);
  win::CloseHandle(holder);
  WriteLog("free\r\n");
  std::istringstream in(testing_support::ReadFile(path));
  std::vector<std::string> lines;
  // Only lines longer than the 18-character prefix lose it before comparison.
  for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 18 ? line.substr(18) : line);
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[0], "2 earlier log lines were lost while the log file was held by another program.\r");
  EXPECT_EQ(lines[1], "held 2\r");
  EXPECT_EQ(lines[256], "held 257\r");
  EXPECT_EQ(lines[257], "free\r");
}

TEST(SupportLog, ExtractFileNameTakesTheTextAfterTheLastSeparator) {
  EXPECT_STREQ(ExtractFileName("/src/processor/job.cpp"), "job.cpp");
  EXPECT_STREQ(ExtractFileName("job.cpp"), "job.cpp");
  // A path ending in a separator leaves the empty text after it.
  EXPECT_STREQ(ExtractFileName("dir/"), "");
}

class MessageTableTest : public testing_support::MachineRootTest {
 protected:
  void SetLocale(const char* lcid) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0,
                                   win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    win::RegSetValueExA(key, "Locale", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(lcid),
                        static_cast<win::DWORD>(std::string(lcid).size() + 1));
    win::RegCloseKey(key);
  }
};

TEST_F(MessageTableTest, LanguageColumnFollowsThePrimaryLanguageAndEveryColumnIsEnglish) {
  // The value written is the user's locale. 00000816 has no column of its own here and falls back
  // to column 0.
  const std::map<std::string, int> columns = {{"00000409", 0}, {"00000807", 1}, {"0000040C", 2},
                                              {"00000C0A", 3}, {"00000410", 4}, {"00000816", 0}};
  // For every locale the checked message comes back in English, whichever column is chosen.
  for (const auto& [lcid, column] : columns) {
    SetLocale(lcid.c_str());
    EXPECT_EQ(GetLanguageIndex(), column) << lcid;
    EXPECT_STREQ(GetMessageText(MSG_GHOSTSCRIPT_NOT_FOUND), "Ghostscript installation not found!");
  }
  EXPECT_STREQ(GetMessageText(MSG_CANNOT_OPEN_TARGET_PRINTER), "Could not open the target printer (%s)!");
}

}  // namespace
