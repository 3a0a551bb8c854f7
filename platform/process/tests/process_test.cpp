#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/bulk_pipe.h"
#include "platform/child_output_buffer.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process_memory_limit.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "../src/process_memory_look.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/sanitizers.h"

using namespace win;
using testing_support::BinPath;

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

TEST(CommandLine, SplitsByWindowsRules) {
  const SplitCase cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb  ", {"prog", "a", "b"}},
      // The program name: quotes toggle, backslashes are plain.
      {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
      {R"(pro"g n"ame x)", {"prog name", "x"}},
      {R"("dir\" a)", {R"(dir\)", "a"}},
      {R"(""  a)", {"", "a"}},
      // Arguments: backslashes before a quote.
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p a\\\\"b c" d)", {"p", R"(a\\b c)", "d"}},
      {R"(p \"quoted\")", {"p", R"("quoted")"}},
      {R"(p a\b\\c)", {"p", R"(a\b\\c)"}},
      {R"(p a\\)", {"p", R"(a\\)"}},
      // Empty quoted arguments are kept; "" inside quotes is a literal quote.
      {R"(p "" x "")", {"p", "", "x", ""}},
      {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
      {R"(p """")", {"p", R"(")"}},
      {R"(p "a b)", {"p", "a b"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(CommandLine, JoinQuotesOnlyWhatNeedsItAndSplitGivesItBack) {
  const std::vector<std::string> arguments = {
      "/opt/my programs/gs", "plain", "", "two words", "tab\there", R"(quote"inside)", R"(trail\)",
      R"(trail space\ )",    R"(a\\"b)", R"(\\server\share\)", "$(touch x); rm -rf y", "\"", "\\"};
  const std::string line = JoinCommandLine(arguments);
  EXPECT_EQ(line,
            R"("/opt/my programs/gs" plain "" "two words" "tab	here" "quote\"inside" trail\ "trail space\ " )"
            R"("a\\\\\"b" \\server\share\ "$(touch x); rm -rf y" "\"" \)");
  EXPECT_EQ(SplitCommandLine(line), arguments);
  // A program name cannot hold a quote; it is left out rather than mangling the rest.
  EXPECT_EQ(JoinCommandLine({"a\"b", "c"}), "ab c");
}

// Runs a child and collects what it writes.
struct ChildResult {
  DWORD exitCode = 0;
  bool signalled = false;
  std::string out, err;
};

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  return text;
}

class Pipe {
 public:
  explicit Pipe(bool bulk = false) {
    EXPECT_TRUE(bulk ? platform::CreateBulkPipe(&read, &write, 1 << 20) : CreatePipe(&read, &write, nullptr, 0));
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read) CloseHandle(read);
    read = nullptr;
  }
  void CloseWrite() {
    if (write) CloseHandle(write);
    write = nullptr;
  }
  HANDLE read = nullptr, write = nullptr;
};

ChildResult RunChild(std::string commandLine, const std::string& input = "", const char* folder = nullptr,
                const char* environment = nullptr, bool bulkOutput = false, DWORD flags = 0) {
  Pipe in, out(bulkOutput), err;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION info{};
  ChildResult result;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, const_cast<char*>(environment),
                      folder, &startup, &info)) {
    ADD_FAILURE() << "CreateProcessA failed: " << GetLastError();
    return result;
  }
  // Only the child holds its ends now, so the pipes end with it.
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();
  // The input goes in from a thread of its own while the output is read, so
  // that neither side waits on a full pipe.
  struct Feed {
    HANDLE pipe;
    const std::string& text;
    static DWORD Write(LPVOID p) {
      auto* feed = static_cast<Feed*>(p);
      DWORD written = 0;
      BOOL ok = WriteFile(feed->pipe, feed->text.data(), static_cast<DWORD>(feed->text.size()), &written, nullptr);
      CloseHandle(feed->pipe);
      return ok ? 0 : 1;
    }
  } feed{in.write, input};
  in.write = nullptr;
  HANDLE feeder = CreateThread(nullptr, 0, Feed::Write, &feed, 0, nullptr);
  result.out = ReadAll(out.read);
  result.err = ReadAll(err.read);
  EXPECT_EQ(WaitForSingleObject(feeder, INFINITE), WAIT_OBJECT_0);
  DWORD fed = 1;
  EXPECT_TRUE(GetExitCodeThread(feeder, &fed));
  EXPECT_EQ(fed, 0u);
  CloseHandle(feeder);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &result.exitCode));
  result.signalled = platform::EndedBySignal(info.hProcess);
  DWORD threadCode = 0;
  EXPECT_TRUE(GetExitCodeThread(info.hThread, &threadCode));
  EXPECT_EQ(threadCode, result.exitCode);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return result;
}

std::string Child() { return "\"" + BinPath("process_test_child") + "\""; }

class Process : public testing_support::MachineRootTest {
 protected:
  // The test child, started with `flags`, waiting for ever on the pipe `in`
  // that nobody writes.
  static PROCESS_INFORMATION StartWaitingChild(Pipe& in, DWORD flags = 0) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    PROCESS_INFORMATION info{};
    std::string line = Child() + " wait";
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &info));
    return info;
  }
};

TEST_F(Process, StandardStreamsGoThroughPipesAndTheExitCodeComesBack) {
  std::string input(200000, 'x');  // more than a pipe holds at once
  input += "\r\n\x1A end";
  ChildResult result = RunChild(Child() + " echo 7", input);
  EXPECT_EQ(result.exitCode, 7u);
  EXPECT_EQ(result.out, input);
  EXPECT_EQ(result.err, "to stderr\n");
  EXPECT_FALSE(result.signalled);
  EXPECT_EQ(RunChild(Child() + " echo 0").exitCode, 0u);
}

TEST_F(Process, ArgumentsReachTheChildUnchangedAndNoShellRunsThem) {
  namespace fs = std::filesystem;
  const std::string folder = root / "work";
  fs::create_directories(folder);
  testing_support::WriteFile(folder + "/y", "keep");
  const std::vector<std::string> arguments = {
      BinPath("process_test_child"), "args", "$(touch x); rm -rf y", "`touch x`", "a > x", "", "\"quoted\" \\",
      "*", "%PATH%"};
  const std::string line = JoinCommandLine(arguments);
  ChildResult result = RunChild(line, "", folder.c_str());
  EXPECT_EQ(result.exitCode, 0u);
  std::string expected;
  for (size_t i = 2; i < arguments.size(); ++i) expected += arguments[i] + '\0';
  EXPECT_EQ(result.out, expected + line);  // the child's own GetCommandLineA gives the same line
  EXPECT_FALSE(fs::exists(folder + "/x"));
  EXPECT_TRUE(fs::exists(folder + "/y"));
}

TEST_F(Process, EnvironmentBlockAndCurrentFolderAreTheChilds) {
  const char environment[] = "SPARLO_TEST_VALUE=with blanks=and equals\0OTHER=1\0";
  EXPECT_EQ(RunChild(Child() + " env SPARLO_TEST_VALUE", "", nullptr, environment).out, "with blanks=and equals");
  EXPECT_EQ(RunChild(Child() + " env SPARLO_ROOT", "", nullptr, environment).out, "<unset>");
  // Without a block the child has ours.
  EXPECT_EQ(RunChild(Child() + " env SPARLO_ROOT").out, root.Path());
  const std::string folder = std::filesystem::canonical(root.Path()).string();
  EXPECT_EQ(RunChild(Child() + " cwd", "", folder.c_str()).out, folder);
}

// A bulk pipe carries what a pipe carries and ends as one: a child's
// megabytes whole and in order, then the end as a broken pipe (ReadAll); a
// write that nobody will read fails instead of ending the writer.
TEST_F(Process, ABulkPipeBehavesAsAPipe) {
  std::string input(3 << 20, '\0');
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 7 + i / 4096);
  ChildResult result = RunChild(Child() + " echo 3", input, nullptr, nullptr, true);
  EXPECT_EQ(result.exitCode, 3u);
  EXPECT_TRUE(result.out == input) << result.out.size() << " bytes of " << input.size();
  EXPECT_EQ(result.err, "to stderr\n");

  Pipe unread(true);
  unread.CloseRead();
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(unread.write, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
}

// The output of a child that writes through the C library's streams leaves
// in blocks of the buffer it is given: 20 000 bytes wait whole in a 64 KiB
// buffer until the child ends, where a plain child's buffer (a few KiB on a
// pipe) holds only the rest of its last block. Every byte arrives either way.
TEST_F(Process, AChildsOutputBufferHoldsItsOutputUntilItEnds) {
  std::string environment;
  LPSTR current = GetEnvironmentStringsA();
  for (const char* entry = current; *entry != '\0'; entry += std::strlen(entry) + 1)
    environment.append(entry).push_back('\0');
  FreeEnvironmentStringsA(current);
  ASSERT_TRUE(platform::AddChildOutputBuffer(environment, 64 * 1024));
  ChildResult buffered = RunChild(Child() + " stdio 20000", "", nullptr, environment.c_str());
  EXPECT_EQ(buffered.out, std::string(20000, 's'));
  EXPECT_EQ(buffered.err, "20000");
  ChildResult plain = RunChild(Child() + " stdio 20000");
  EXPECT_EQ(plain.out, std::string(20000, 's'));
  EXPECT_LT(std::stoul(plain.err), 20000u);
}

// Libraries the block preloads already stay first; an older buffer size goes.
TEST(ChildOutputBuffer, KeepsOtherPreloadsAndReplacesAnOlderSize) {
  using namespace std::string_literals;
  std::string environment = "A=1\0LD_PRELOAD=/opt/x.so\0_STDBUF_O=8\0B=2\0"s;
  ASSERT_TRUE(platform::AddChildOutputBuffer(environment, 4096));
  std::vector<std::string> entries;
  for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1)
    entries.push_back(environment.substr(at, environment.find('\0', at) - at));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], "A=1");
  EXPECT_EQ(entries[1], "B=2");
  EXPECT_EQ(entries[2].rfind("LD_PRELOAD=/opt/x.so:/", 0), 0u) << entries[2];
  EXPECT_NE(entries[2].find("libstdbuf.so"), std::string::npos) << entries[2];
  EXPECT_EQ(entries[3], "_STDBUF_O=4096");
}

TEST_F(Process, StartFailuresSetTheLastError) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string missing = "no-such-program-anywhere --x";
  EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::string blank = "   ";
  EXPECT_FALSE(CreateProcessA(nullptr, blank.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::string line = Child() + " cwd";
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              (root / "missing-folder").c_str(), &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  const std::string notProgram = testing_support::WriteFile(root / "data.txt", "no program");
  chmod(notProgram.c_str(), 0755);
  std::string data = "\"" + notProgram + "\"";
  EXPECT_FALSE(CreateProcessA(nullptr, data.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // no file
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(startup.hStdOutput);
}

// A child that ends with the thread that starts it gets its handles, folder
// and environment as any other, says why its program could not run, and is
// ended when that thread ends.
TEST_F(Process, AChildThatEndsWithItsStarterStartsAsAnyOtherAndEndsWithIt) {
  constexpr DWORD kFlags = platform::CREATE_ENDS_WITH_STARTER;
  ChildResult echo = RunChild(Child() + " echo 7", "input\r\n", nullptr, nullptr, true, kFlags);
  EXPECT_EQ(echo.out, "input\r\n");
  EXPECT_EQ(echo.exitCode, 7u);
  const char environment[] = "SPARLO_TEST_VALUE=there\0";
  EXPECT_EQ(RunChild(Child() + " env SPARLO_TEST_VALUE", "", nullptr, environment, false, kFlags).out, "there");
  EXPECT_EQ(RunChild(Child() + " cwd", "", root.Path().c_str(), nullptr, false, kFlags).out,
            std::filesystem::canonical(root.Path()).string());

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::string notProgram = testing_support::WriteFile(root / "data.txt", "no program");
  chmod(notProgram.c_str(), 0755);
  std::string data = "\"" + notProgram + "\"";
  EXPECT_FALSE(CreateProcessA(nullptr, data.data(), nullptr, nullptr, FALSE, kFlags, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);

  Pipe in;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;  // never written: the child waits for ever
  std::string line = Child() + " wait";
  std::thread starter([&] {
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, kFlags, nullptr, nullptr, &startup, &info));
  });
  starter.join();
  ASSERT_NE(info.hProcess, nullptr);
  const DWORD ended = WaitForSingleObject(info.hProcess, testing_support::kPatienceMilliseconds);  // a bound for the failure only
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the child outlived its starter";
  if (ended != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
  EXPECT_TRUE(platform::EndedBySignal(info.hProcess));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// A child that ends with its starter shares the starter's memory until its
// program runs: every signal the starter catches is at its default there
// before any is let through, so that none of the starter's handlers runs in
// it. Here SIGHUP reaches the child while it changes to its folder: it ends
// by SIGHUP, and no handler ran.
TEST_F(Process, NoHandlerOfTheStarterRunsInAChildBeforeItsProgram) {
  if (testing_support::kUnderSanitizers)
    GTEST_SKIP() << "the sanitizers' run time makes system calls of its own in the child the test watches";
  const ChildResult result = RunChild(Child() + " pending-signal \"" + BinPath("process_test_child") + " cwd\"");
  if (result.out == "no seccomp") GTEST_SKIP() << "no seccomp listener here";
  EXPECT_EQ(result.out, "ended by signal " + std::to_string(SIGHUP));
  EXPECT_EQ(result.exitCode, 0u);
}

// Handles beyond the standard ones reach the child as the C run time passes
// them: each open entry of its descriptor table at that descriptor. A table
// that does not hold what it counts is refused.
TEST_F(Process, TheRunTimesDescriptorTableGivesTheChildFurtherDescriptors) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  struct {
    int32_t count = 6;
    BYTE flags[6] = {0, 0, 0, 0, 0, FOPEN | FPIPE};
    HANDLE handles[6] = {};
  } __attribute__((packed)) table;
  table.handles[5] = write;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.cbReserved2 = sizeof table;
  startup.lpReserved2 = reinterpret_cast<LPBYTE>(&table);
  PROCESS_INFORMATION info{};
  std::string line = "sh -c \"echo through five >&5\"";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(write);
  EXPECT_EQ(ReadAll(read), "through five\n");
  CloseHandle(read);

  table.handles[5] = nullptr;  // an open entry without a handle
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  table.count = 7;  // more entries than the table holds
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Process, ABareNameIsFoundBesideTheCallerThenOnPathAndDotExeNamesTheProgram) {
  // The helper (in the programs' folder) starts a bare "X.exe" with a PATH
  // that leads nowhere: only its own folder can supply it.
  std::string environment = "PATH=/nonexistent";
  environment += '\0';
  ChildResult beside = RunChild(Child() + " run \"process_test_child.exe echo 5\"", "", nullptr, environment.c_str());
  EXPECT_EQ(beside.exitCode, 5u);
  EXPECT_EQ(beside.err, "to stderr\n");  // the grandchild had the helper's standard handles

  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("/nonexistent::" + testing_support::BinFolder()).c_str(), 1);
  ChildResult onPath = RunChild("process_test_child.exe echo 6");
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(onPath.exitCode, 6u);
}

TEST_F(Process, AWaitTimesOutOnABlockedChildUntilItIsTerminated) {
  Pipe in;
  const PROCESS_INFORMATION info = StartWaitingChild(in);
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForInputIdle(info.hProcess, 5000), 0u);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_FALSE(platform::EndedBySignal(info.hProcess));

  // Another handle by id shares the child's state.
  HANDLE byId = OpenProcess(PROCESS_ALL_ACCESS, FALSE, info.dwProcessId);
  ASSERT_NE(byId, nullptr);
  EXPECT_TRUE(TerminateProcess(byId, 42));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(byId, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(platform::EndedBySignal(info.hProcess));
  EXPECT_FALSE(TerminateProcess(info.hProcess, 1));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(byId);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// CREATE_NEW_PROCESS_GROUP makes the child lead a process group of its own
// (through either way of starting it); without it, it stays in ours.
TEST_F(Process, ANewProcessGroupIsLedByTheChild) {
  for (const DWORD flags : {DWORD{0}, CREATE_NEW_PROCESS_GROUP,
                            DWORD{CREATE_NEW_PROCESS_GROUP | platform::CREATE_ENDS_WITH_STARTER}}) {
    SCOPED_TRACE(flags);
    Pipe in;
    const PROCESS_INFORMATION info = StartWaitingChild(in, flags);
    ASSERT_NE(info.hProcess, nullptr);
    const pid_t child = static_cast<pid_t>(info.dwProcessId);
    EXPECT_EQ(::getpgid(child), flags != 0 ? child : ::getpgrp());
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
}

TEST_F(Process, AChildKilledByASignalReportsFailure) {
  ChildResult result = RunChild(Child() + " signal");
  EXPECT_NE(result.exitCode, 0u);
  EXPECT_NE(result.exitCode, STILL_ACTIVE);
  EXPECT_TRUE(result.signalled);
}

TEST_F(Process, AProcessThatIsNotOurChildCanBeWaitedForAndTerminated) {
  // The helper starts a blocked grandchild and leaves it behind.
  Pipe in;
  const std::string grandchild = Child() + " wait";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  Pipe out;
  startup.hStdOutput = out.write;
  PROCESS_INFORMATION info{};
  std::string line = JoinCommandLine({BinPath("process_test_child"), "orphan", grandchild});
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  out.CloseWrite();
  ASSERT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  // One read: the grandchild still holds the pipe's write end.
  char text[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(out.read, text, sizeof text - 1, &read, nullptr));
  const DWORD pid = static_cast<DWORD>(std::stoul(text));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);

  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(process, 9));
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(process);

  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Process, ASnapshotFindsAChildByNameAndParentAndNoProcessOfAnotherMachineRoot) {
  Pipe in;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  PROCESS_INFORMATION info{}, other{};
  std::string line = Child() + " wait";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  // The same program in another machine root: another machine's process.
  const std::string otherRoot = "SPARLO_ROOT=" + root / "other";
  std::string environment = otherRoot + std::string(1, '\0') + "HOME=/nonexistent" + std::string(2, '\0');
  ASSERT_TRUE(
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, environment.data(), nullptr, &startup, &other));

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int found = 0;
  bool sawSelf = false;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == info.dwProcessId) {
      ++found;
      EXPECT_STREQ(entry.szExeFile, "process_test_child");
      EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
      EXPECT_GE(entry.cntThreads, 1u);
    }
    sawSelf |= entry.th32ProcessID == GetCurrentProcessId();
    EXPECT_NE(entry.th32ProcessID, other.dwProcessId);
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(sawSelf);
  CloseHandle(snapshot);

  in.CloseWrite();
  for (PROCESS_INFORMATION* child : {&info, &other}) {
    EXPECT_EQ(WaitForSingleObject(child->hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(child->hThread);
    CloseHandle(child->hProcess);
  }
}

// A child of the memory-limit test that takes memory ("eat MB"), with its
// input held open until End().
struct Eater {
  void Start(const std::vector<std::string>& arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    std::string line = JoinCommandLine(arguments);
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
    in.CloseRead();
    out.CloseWrite();
  }
  // What it said first: "ate\n" once it holds its memory; nothing when it ended before.
  std::string FirstWords() {
    char text[16];
    DWORD read = 0;
    return ReadFile(out.read, text, sizeof text, &read, nullptr) ? std::string(text, read) : std::string();
  }
  // How it ended once its input ended.
  std::string End() {
    in.CloseWrite();
    return Ended();
  }
  // How it ended, its input open meanwhile (the patience is a safety net).
  std::string Ended() {
    if (WaitForSingleObject(info.hProcess, testing_support::kPatienceMilliseconds) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    const int signal = platform::EndingSignal(info.hProcess);
    return signal != 0 ? "ended by signal " + std::to_string(signal) : "exit code " + std::to_string(code);
  }
  ~Eater() {
    if (info.hProcess != nullptr) {
      End();
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }

  Pipe in, out;
  PROCESS_INFORMATION info{};
};

// A memory limit bounds each process that the thread which set it starts,
// and the processes those start: one that takes more is killed, after the
// limit has said so once. The others run on, and so do the processes
// started before the limit or by another thread.
TEST_F(Process, AMemoryLimitKillsEachProcessOfItsThreadThatTakesMore) {
  const std::string child = BinPath("process_test_child");
  Eater before, small, otherThread, grandchild, big;
  before.Start({child, "eat", "48"});
  ASSERT_EQ(before.FirstWords(), "ate\n");
  int reached = 0;
  {
    platform::ProcessMemoryLimit limit(32 << 20, [&] { ++reached; });
    small.Start({child, "eat", "2"});
    EXPECT_EQ(small.FirstWords(), "ate\n");
    std::promise<void> limitEnded;
    std::thread other([&, ended = limitEnded.get_future()] {
      otherThread.Start({child, "eat", "48"});
      ended.wait();  // a child of a thread that ended would pass to this one
    });
    EXPECT_EQ(otherThread.FirstWords(), "ate\n");
    grandchild.Start({child, "run", JoinCommandLine({child, "eat", "48"})});
    EXPECT_EQ(grandchild.Ended(), "exit code 137");  // its child's, killed
    big.Start({child, "eat", "48"});
    EXPECT_EQ(big.Ended(), "ended by signal 9");
    limitEnded.set_value();
    other.join();
  }
  EXPECT_EQ(reached, 1);
  for (Eater* lives : {&before, &small, &otherThread}) EXPECT_EQ(lives->End(), "exit code 0");
}

// An id read from a thread's list of children names that child only until
// it ends; by the time the limit looks, the id may be another process's.
// Here the list read a moment ago names a process of another thread (as
// one that took a freed id would be): neither measured nor killed. The
// thread's own child, over the limit, is.
TEST_F(Process, AMemoryLookKillsOnlyProcessesTheThreadStillListsAsItsChildren) {
  const std::string child = BinPath("process_test_child");
  Eater own, othersChild;
  std::promise<void> looked;
  std::thread other([&, done = looked.get_future()] {
    othersChild.Start({child, "eat", "48"});
    done.wait();  // a child of a thread that ended would pass to this one
  });
  EXPECT_EQ(othersChild.FirstWords(), "ate\n");
  own.Start({child, "eat", "48"});
  EXPECT_EQ(own.FirstWords(), "ate\n");
  const std::string starter = "/proc/self/task/" + std::to_string(::gettid()) + "/children";
  int over = 0;
  platform::memory_look::LookAtProcesses(
      starter, {static_cast<pid_t>(othersChild.info.dwProcessId), static_cast<pid_t>(own.info.dwProcessId)}, {},
      32 << 20, [&] { ++over; });
  EXPECT_EQ(over, 1);
  EXPECT_EQ(own.Ended(), "ended by signal 9");
  looked.set_value();
  other.join();
  EXPECT_EQ(othersChild.End(), "exit code 0");
}

DWORD ThreadBody(LPVOID parameter) {
  *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
  return 5;
}

TEST(Thread, IsWaitableAndGivesItsExitCodeAndId) {
  DWORD seenId = 0, id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ThreadBody, &seenId, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(seenId, id);
  EXPECT_NE(id, GetCurrentThreadId());
  CloseHandle(thread);
}

TEST(StandardHandles, CloseDoesNotCloseTheStreamAndABrokenPipeIsAnError) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(out));
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);
  CloseHandle(out);
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);

  // A write into a pipe nobody reads fails instead of ending the process.
  Pipe pipe;
  pipe.CloseRead();
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(pipe.write, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
}

TEST(CurrentProcess, PseudoHandleIdAndCommandLine) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  auto arguments = SplitCommandLine(GetCommandLineA());
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments.front().find("platform_process_test"), std::string::npos);
}

}  // namespace
