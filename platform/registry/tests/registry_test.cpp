/*
 * Drives the registry API, the reg command-line tool and the registry_test_writer helper against a
 * machine root of each test's own, checking types and exact bytes, case-insensitive names,
 * enumeration order, deletion and handles, roots and hives, several threads and processes sharing
 * a hive, and damaged hive files. Child processes are started with posix_spawn, with their
 * standard input from /dev/null or a given terminal and their output sent to files or a pipe, so a
 * test can read it or wait on it. The registry helpers wrap the A-suffixed calls, and Value
 * compares a value as its type plus every byte.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/registry_test_data.h"
#include "platform/errors.h"
#include "testing/machine_root_fixture.h"
#include "testing/open_files.h"

// Handed to posix_spawn, so each child inherits this process's environment, including a
// SPARLO_USER that a test changed with setenv.
extern char** environ;

using namespace win;
using testing_support::BinPath;
using testing_support::DeletedFilesHeld;
using testing_support::ReadFile;
using testing_support::TempMachineRoot;

namespace {

// ---- child processes (plain POSIX: tests only) ----

struct RunResult {
  // Stays -1 when the child could not be started or waited for; a child ended by a signal gives
  // 128 plus the signal number (see Wait).
  int exitCode = -1;
  std::string out, err;
};

// Points into the strings' own storage and ends with the null entry that exec needs, so `args`
// must outlive the result and must not be resized while it is in use.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts a program from the build's binaries with standard input opened from `input`. Standard
// output goes to outPipe when one is given, or else to a truncated outFile, and standard error
// always goes to errFile. Returns the pid, or -1 after recording a failure.
pid_t Spawn(std::vector<std::string> args, const std::string& outFile, const std::string& errFile, int outPipe = -1,
            const std::string& input = "/dev/null") {
  // Becomes the full path, because posix_spawn, unlike posix_spawnp, does not search PATH.
  args[0] = BinPath(args[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened in the child, so passing a terminal's path here gives the child a terminal as standard
  // input, while /dev/null gives it end of file at once.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDWR, 0);
  // The caller must close its own copy of the write end afterwards, or the read end never sees end
  // of file when the child exits.
  if (outPipe >= 0)
    posix_spawn_file_actions_adddup2(&actions, outPipe, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto argv = Argv(args);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
  // returns a pid.
  EXPECT_EQ(error, 0) << args[0];
  return error == 0 ? pid : -1;
}

// Maps the status the way a shell does: the exit status, or 128 plus the signal number. A pid of
// -1 from a failed Spawn gives -1 without waiting.
int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program of build/bin with standard input from /dev/null (no terminal).
RunResult Run(const std::vector<std::string>& args) {
  // The counter and the pid keep the file names apart between calls and between test processes
  // that run at the same time.
  static int serial = 0;
  std::string base = std::filesystem::temp_directory_path() / ("sparlo-registry-test-" + std::to_string(getpid()) +
                                                               "-" + std::to_string(++serial));
  RunResult result;
  // The child is waited for before its files are read, so both files are complete.
  result.exitCode = Wait(Spawn(args, base + ".out", base + ".err"));
  result.out = ReadFile(base + ".out");
  result.err = ReadFile(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return result;
}

RunResult Reg(std::vector<std::string> args) {
  args.insert(args.begin(), "reg");
  return Run(args);
}

// ---- registry helpers ----

struct Value {
  // Compared together with the bytes, so a value that reads back under another type fails even
  // when its bytes match.
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const Value&) const = default;
};

// Takes exactly the view's bytes: a terminating NUL is included only when the view's length counts
// it, as in string_view("hello\0", 6), which gives 6 bytes.
std::vector<BYTE> Bytes(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

// A failure is recorded together with the path, and the test goes on with whatever handle the call
// left, so later calls on it fail with errors of their own.
HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            disposition),
            ERROR_SUCCESS)
      << path;
  return key;
}

LONG Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
  // For an empty vector data() may be null, and it goes with a size of 0, which is how the Empty
  // case stores a value without bytes.
  return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
  // Stores the DWORD in host byte order; the tests expect little-endian bytes, so 50 reads back as
  // {50, 0, 0, 0}.
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Reads a value with the two calls a caller makes: size, then data.
LONG Get(HKEY key, const char* name, Value& value) {
  DWORD size = 0;
  if (LONG r = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size)) return r;
  // The 0xCC filler makes any byte that the second call leaves unwritten show up in a comparison.
  value.data.assign(size, 0xCC);
  LONG r = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
  // Shrinks the buffer to the size the second call reports, in case it wrote fewer bytes than the
  // first call announced.
  value.data.resize(size);
  return r;
}

// The names that an enumeration hands out, index by index until ERROR_NO_MORE_ITEMS.
template <class Enumerate>
std::vector<std::string> Names(Enumerate enumerate) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // Reset on each round, because the call overwrites it with the name's length without its
    // terminator ("Eta" gives 3).
    DWORD length = sizeof name;
    LONG r = enumerate(i, name, &length);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    EXPECT_EQ(r, ERROR_SUCCESS);
    // Stops at any other error, so the loop cannot ask for the same failing index again and again.
    if (r != ERROR_SUCCESS) break;
    // Built from the reported length, so the default value's empty name comes out as "".
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::string> SubKeys(HKEY key) {
  return Names([&](DWORD i, char* name, DWORD* length) {
    return RegEnumKeyExA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> ValueNames(HKEY key) {
  return Names([&](DWORD i, char* name, DWORD* length) {
    return RegEnumValueA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

DWORD ValueCount(HKEY key) {
  DWORD values = 0;
  // The eighth argument of RegQueryInfoKeyA is the slot for the value count; every other slot is
  // null.
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  return values;
}

// Each test runs against the fixture's own machine root, named `root` in the tests; the hive files
// live under its registry folder.
class Registry : public testing_support::MachineRootTest {};

// ---- values and names ----

TEST_F(Registry, ValuesKeepTheirTypesAndExactBytes) {
  struct Case {
    const char* name;
    Value value;
  };
  // Unterminated strings, embedded NULs and an empty blob check that no type gets a terminator
  // added or stripped on the way in or out.
  const std::vector<Case> cases = {
      {"Text", {REG_SZ, Bytes(std::string_view("hello\0", 6))}},
      {"Unterminated", {REG_SZ, Bytes("abc")}},  // stored as given, read back as given
      {"Expandable", {REG_EXPAND_SZ, Bytes(std::string_view("%TEMP%\\x\0", 9))}},
      {"Number", {REG_DWORD, {0x78, 0x56, 0x34, 0x12}}},
      {"Blob", {REG_BINARY, {0x00, 0xFF, 0x00, 0x7F}}},
      {"Empty", {REG_BINARY, {}}},
      {"List", {REG_MULTI_SZ, Bytes(std::string_view("a\0bc\0\0", 6))}},
      {"Untyped", {REG_NONE, {1, 2, 3}}},
  };
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types");
  for (const auto& c : cases) ASSERT_EQ(Set(key, c.name, c.value.type, c.value.data), ERROR_SUCCESS) << c.name;
  RegCloseKey(key);

  // The values are read through a new handle rather than the one that wrote them.
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  for (const auto& c : cases) {
    Value read;
    EXPECT_EQ(Get(reopened, c.name, read), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(read, c.value) << c.name;
  }
  // A buffer one byte short: ERROR_MORE_DATA, the size needed and an untouched buffer.
  BYTE small[5] = {9, 9, 9, 9, 9};
  // One byte short of the 6 bytes that "hello\0" takes.
  DWORD size = sizeof small, type = 0;
  EXPECT_EQ(RegQueryValueExA(reopened, "Text", nullptr, &type, small, &size), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  // The buffer must keep its filler when the data does not fit.
  EXPECT_EQ(small[0], 9);
  // Data without a size is refused; the value can still be tested for existence.
  EXPECT_EQ(RegQueryValueExA(reopened, "Text", nullptr, nullptr, small, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
  // With every pointer null the call only reports whether the value exists.
  EXPECT_EQ(RegQueryValueExA(reopened, "Text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(reopened);
}

// A user's hive starts as a copy of the default user's (where a machine's
// installation keeps the settings every user starts with), named as its user.
TEST_F(Registry, ANewUsersHiveStartsAsACopyOfTheDefaultUsers) {
  HKEY defaults = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_USERS, ".DEFAULT\\SOFTWARE\\Seed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &defaults,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD level = 25;
  ASSERT_EQ(RegSetValueExA(defaults, "Level", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level),
            ERROR_SUCCESS);
  RegCloseKey(defaults);
  // SPARLO_USER chooses the user that HKEY_CURRENT_USER stands for. Newcomer has no hive yet, and
  // opening one of its keys, without creating it, already finds the value copied from .DEFAULT.
  setenv("SPARLO_USER", "Newcomer", 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Seed", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExA(key, "Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 25u);
  const DWORD mine = 50;  // the copy is the user's own
  ASSERT_EQ(RegSetValueExA(key, "Level", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mine), sizeof mine), ERROR_SUCCESS);
  RegCloseKey(key);
  // Back to the fixture's user before HKEY_USERS is read again.
  setenv("SPARLO_USER", "tester", 1);
  ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".DEFAULT\\SOFTWARE\\Seed", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Still 25: writing 50 changed only Newcomer's copy.
  EXPECT_EQ(RegQueryValueExA(key, "Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 25u);
  RegCloseKey(key);
  std::vector<std::string> users;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(HKEY_USERS, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    users.push_back(name);
  }
  // Every user with a hive is listed, in order of name.
  EXPECT_EQ(users, (std::vector<std::string>{".DEFAULT", "Newcomer", "tester"}));
}

TEST_F(Registry, KeyAndValueNamesAreCaseInsensitiveAndKeepTheirFirstCase) {
  DWORD disposition = 0;
  HKEY created = Create(HKEY_LOCAL_MACHINE, "Software\\Tovik\\Sparlo", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetDword(created, "SavingsLevel", 25), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(created, "SAVINGSLEVEL", 50), ERROR_SUCCESS);  // the same value
  RegCloseKey(created);

  // Another spelling with a trailing backslash finds the same key, and the disposition reports it
  // as opened rather than created.
  HKEY again = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\TOVIK\\sparlo\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  Value value;
  ASSERT_EQ(Get(again, "savingslevel", value), ERROR_SUCCESS);
  EXPECT_EQ(value, (Value{REG_DWORD, {50, 0, 0, 0}}));
  // The value keeps the case it was first written with; the later write in capitals only replaced
  // its data.
  EXPECT_EQ(ValueNames(again), std::vector<std::string>{"SavingsLevel"});
  RegCloseKey(again);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "sOfTwArE", 0, KEY_READ, &software), ERROR_SUCCESS);
  // The key keeps the spelling of its first creation, although it was later created again in
  // capitals.
  EXPECT_EQ(SubKeys(software), std::vector<std::string>{"Tovik"});
  RegCloseKey(software);
}

TEST_F(Registry, MissingKeysAndValuesAreFileNotFound) {
  // A non-null value beforehand shows that a failed open resets the handle to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere", 0, KEY_READ, &key),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(key, nullptr);
  HKEY existing = Create(HKEY_CURRENT_USER, "Software\\Tovik");
  Value value;
  EXPECT_EQ(Get(existing, "Missing", value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegDeleteValueA(existing, "Missing"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegDeleteKeyA(existing, "Missing"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // Paths that no key can have.
  const std::string tooLong(256, 'k');
  for (const char* bad : {"\\Leading", "Double\\\\Slash", tooLong.c_str()}) {
    HKEY none = nullptr;
    EXPECT_EQ(RegCreateKeyExA(existing, bad, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &none, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER))
        << bad;
  }
  RegCloseKey(existing);
}

TEST_F(Registry, TheDefaultValueHasTheEmptyName) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Default");
  // A null name and an empty name both stand for the default value.
  ASSERT_EQ(Set(key, nullptr, REG_SZ, Bytes(std::string_view("first\0", 6))), ERROR_SUCCESS);
  Value value;
  ASSERT_EQ(Get(key, "", value), ERROR_SUCCESS);
  EXPECT_EQ(value.data, Bytes(std::string_view("first\0", 6)));
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{""});
  EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_SUCCESS);
  // After the deletion a null name finds nothing, the same as an empty one.
  EXPECT_EQ(Get(key, nullptr, value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

// ---- enumeration and information ----

TEST_F(Registry, EnumerationIsStableAndEndsWithNoMoreItems) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum");
  for (const char* sub : {"beta", "Alpha", "gamma"}) RegCloseKey(Create(key, sub));
  for (const char* name : {"zeta", "Eta", "theta"}) ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "zeta", 2), ERROR_SUCCESS);  // overwriting keeps its place

  // Sub-keys come back in order of name, whatever their case, whatever order they were created in.
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  // Values come back in the order they were first set; overwriting zeta did not move it to the
  // end.
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "Eta", "theta"}));

  char name[5];
  DWORD length = sizeof name;  // "gamma" needs 6
  // Index 2 is gamma in that order, and its 5 letters plus the terminator do not fit in 5 bytes.
  EXPECT_EQ(RegEnumKeyExA(key, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_MORE_DATA));
  length = sizeof name;
  // The key has three values, so index 3 is past the last of them.
  EXPECT_EQ(RegEnumValueA(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));

  // The value's data follows the two-call convention as RegQueryValueEx does.
  DWORD type = 0, size = 0;
  length = sizeof name;
  // A null data pointer with a size pointer reports the data's size and type without copying any
  // data.
  ASSERT_EQ(RegEnumValueA(key, 1, name, &length, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Eta");
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);

  // Ten characters and 40 bytes, longer than every other name and value, so the maxima below come
  // from this value.
  ASSERT_EQ(Set(key, "LongerName", REG_BINARY, std::vector<BYTE>(40)), ERROR_SUCCESS);
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                             &maxValue, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // Both Alpha and gamma have 5 characters, counted without the terminator.
  EXPECT_EQ(maxSubKey, 5u);
  EXPECT_EQ(values, 4u);
  // LongerName has 10 characters, which is also counted without the terminator.
  EXPECT_EQ(maxValueName, 10u);
  EXPECT_EQ(maxValue, 40u);
  // A non-zero high part shows that a last-write time was recorded at all.
  EXPECT_NE(written.dwHighDateTime, 0u);
  RegCloseKey(key);
}

// ---- deletion and handles ----

TEST_F(Registry, DeleteKeyRefusesSubKeysAndDeleteTreeTakesThemAll) {
  HKEY top = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Doomed");
  // Creating a path two levels deep also creates the key in between, Child.
  HKEY child = Create(top, "Child\\Grandchild");
  ASSERT_EQ(SetDword(child, "x", 1), ERROR_SUCCESS);

  // The key still has Child below it, so the plain delete is refused.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Doomed"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  // A path of several levels deletes only its last key; Child itself stays.
  EXPECT_EQ(RegDeleteKeyA(top, "Child\\Grandchild"), ERROR_SUCCESS);
  Value value;
  // The handle that is still open now reports the key as deleted, for reading as well as for
  // writing.
  EXPECT_EQ(Get(child, "x", value), static_cast<LONG>(ERROR_KEY_DELETED));
  EXPECT_EQ(SetDword(child, "x", 2), static_cast<LONG>(ERROR_KEY_DELETED));
  RegCloseKey(child);

  // RegDeleteTree without a sub-key empties the key and keeps it.
  RegCloseKey(Create(top, "Child\\Again"));
  ASSERT_EQ(SetDword(top, "kept", 1), ERROR_SUCCESS);
  // Without a sub-key name, RegDeleteTreeA removes the key's sub-keys and values but not the key
  // itself.
  ASSERT_EQ(RegDeleteTreeA(top, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(top).empty());
  EXPECT_TRUE(ValueNames(top).empty());

  RegCloseKey(Create(top, "Child\\Again"));
  // The path is matched whatever its case, and the whole tree goes with it.
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "software\\doomed"), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(top, "y", 1), static_cast<LONG>(ERROR_KEY_DELETED));
  // A new key of the same name is another key: the old handle stays deleted.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Doomed"));
  EXPECT_EQ(SetDword(top, "y", 1), static_cast<LONG>(ERROR_KEY_DELETED));
  RegCloseKey(top);

  // An empty sub-key name would mean the root key itself, and a root cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST_F(Registry, ClosedAndUnknownHandlesAreInvalid) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Handles");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The handle is already closed, so closing it again is refused rather than ignored.
  EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetDword(key, "x", 1), static_cast<LONG>(ERROR_INVALID_HANDLE));
  HKEY madeUp = reinterpret_cast<HKEY>(std::uintptr_t(0x80000005));  // HKEY_CURRENT_CONFIG is not offered
  HKEY result = nullptr;
  EXPECT_EQ(RegOpenKeyExA(madeUp, "x", 0, KEY_READ, &result), static_cast<LONG>(ERROR_INVALID_HANDLE));
  // A null handle is refused as invalid.
  EXPECT_EQ(RegFlushKey(nullptr), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys are never closed
}

TEST_F(Registry, AKeyOpenedForReadingCannotWrite) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The handle's KEY_READ rights decide this, not the key itself.
  EXPECT_EQ(SetDword(key, "x", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
  RegCloseKey(key);
}

// ---- roots and hives ----

TEST_F(Registry, RootsMapOntoTheirHives) {
  HKEY classes = Create(HKEY_CLASSES_ROOT, ".sparlo");
  RegCloseKey(classes);
  HKEY viaMachine = nullptr;
  // A key created under HKEY_CLASSES_ROOT is the same key as SOFTWARE\Classes under
  // HKEY_LOCAL_MACHINE.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.sparlo", 0, KEY_READ, &viaMachine), ERROR_SUCCESS);
  RegCloseKey(viaMachine);

  HKEY user = Create(HKEY_CURRENT_USER, "Software\\Mine");
  ASSERT_EQ(SetDword(user, "n", 7), ERROR_SUCCESS);
  RegCloseKey(user);
  HKEY viaUsers = nullptr;
  // The fixture's user, here spelled in capitals, finds the hive that HKEY_CURRENT_USER wrote
  // into.
  ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, "TESTER\\Software\\Mine", 0, KEY_READ, &viaUsers), ERROR_SUCCESS);
  Value value;
  EXPECT_EQ(Get(viaUsers, "n", value), ERROR_SUCCESS);
  RegCloseKey(viaUsers);

  // Writing under .DEFAULT creates the default user's hive, so it is listed among the users below.
  HKEY environment = Create(HKEY_USERS, ".DEFAULT\\Environment");
  EXPECT_EQ(Set(environment, "TEMP", REG_EXPAND_SZ, Bytes(std::string_view("/tmp\0", 5))), ERROR_SUCCESS);
  RegCloseKey(environment);

  EXPECT_EQ(SubKeys(HKEY_USERS), (std::vector<std::string>{".DEFAULT", "tester"}));
  // HKEY_USERS holds no values of its own, and its users' hives cannot be deleted through it.
  EXPECT_EQ(SetDword(HKEY_USERS, "x", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteTreeA(HKEY_USERS, "tester"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  HKEY nobody = nullptr;
  // Opening a key under an unknown user fails; unlike HKEY_CURRENT_USER, this makes no hive for
  // that user.
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "nobody\\Software", 0, KEY_READ, &nobody),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  namespace fs = std::filesystem;
  // The machine hive and each user's hive are separate files under the root.
  EXPECT_TRUE(fs::exists(root / "registry/HKLM.hive"));
  EXPECT_TRUE(fs::exists(root / "registry/users/tester.hive"));

  // A user's name cannot lead its hive out of the users folder.
  RegCloseKey(Create(HKEY_USERS, "..\\Software"));
  RegCloseKey(Create(HKEY_USERS, "../../escaped\\Software"));
  // Every .hive file anywhere under the root must be either the machine hive or a file directly
  // inside the users folder.
  for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
    if (entry.path().extension() != ".hive") continue;
    EXPECT_TRUE(entry.path().parent_path() == fs::path(root / "registry/users") ||
                entry.path() == fs::path(root / "registry/HKLM.hive"))
        << entry.path();
  }
  // The odd names stay listed as users exactly as they were given.
  EXPECT_EQ(SubKeys(HKEY_USERS), (std::vector<std::string>{"..", "../../escaped", ".DEFAULT", "tester"}));
}

// ---- several processes ----

TEST_F(Registry, ThreadsShareOneConnectionSafely) {
  constexpr int kThreads = 4, kValues = 200;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Threads");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kValues; ++i) {
        std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        Value value;
        if (SetDword(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS ||
            Get(key, name.c_str(), value) != ERROR_SUCCESS)
          ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  // All 4 × 200 = 800 names must be present.
  EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kThreads * kValues));
  RegCloseKey(key);
}


TEST_F(Registry, WhatOneProcessWritesAnotherReadsAtOnce) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared");  // this process's connection is open throughout
  ASSERT_EQ(Set(key, "FromParent", REG_SZ, Bytes(std::string_view("parent\0", 7))), ERROR_SUCCESS);

  auto query = Reg({"query", "HKLM\\SOFTWARE\\Shared", "/v", "FromParent"});
  EXPECT_EQ(query.exitCode, 0) << query.err;
  // reg separates the name, the type and the data with four spaces and indents the line by four.
  EXPECT_NE(query.out.find("    FromParent    REG_SZ    parent\n"), std::string::npos) << query.out;

  // 0x2A is 42, which the value's first byte must show.
  auto add = Reg({"add", "HKLM\\SOFTWARE\\Shared", "/v", "FromChild", "/t", "REG_DWORD", "/d", "0x2A"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  Value value;
  ASSERT_EQ(Get(key, "FromChild", value), ERROR_SUCCESS);
  EXPECT_EQ(value, (Value{REG_DWORD, {42, 0, 0, 0}}));

  ASSERT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\Shared", "/f"}).exitCode, 0);
  // The key deleted by the other process shows as deleted through the handle this process still
  // holds.
  EXPECT_EQ(Get(key, "FromChild", value), static_cast<LONG>(ERROR_KEY_DELETED));
  RegCloseKey(key);
}

// A flush is SQLite's own business: the connection keeps its locks, so a
// process that opens and closes the hive meanwhile never takes itself for
// its last user and never removes the log this process still writes into.
TEST_F(Registry, AFlushKeepsTheHiveSharedWithProcessesThatComeAndGo) {
  // The same checks run for a user's hive and for the machine hive.
  for (const auto& [rootKey, rootName] : {std::pair{HKEY_CURRENT_USER, "HKCU"}, {HKEY_LOCAL_MACHINE, "HKLM"}}) {
    SCOPED_TRACE(rootName);
    const std::string path = std::string(rootName) + "\\SOFTWARE\\Live";
    HKEY key = Create(rootKey, "SOFTWARE\\Live");
    ASSERT_EQ(SetDword(key, "Before", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(Reg({"query", path, "/v", "Before"}).exitCode, 0);
    // The helper must list no file under the root, so no log was removed while this process still
    // had it open.
    EXPECT_EQ(DeletedFilesHeld(0, root.Path()), std::vector<std::string>{});

    // Written after the flush and never flushed itself, yet the child must see it.
    ASSERT_EQ(SetDword(key, "After", 2), ERROR_SUCCESS);
    const auto after = Reg({"query", path, "/v", "After"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_NE(after.out.find("After    REG_DWORD    0x2"), std::string::npos) << after.out;
    // The child's write must be visible at once through this process's open handle.
    ASSERT_EQ(Reg({"add", path, "/v", "Theirs", "/t", "REG_DWORD", "/d", "3"}).exitCode, 0);
    Value theirs;
    EXPECT_EQ(Get(key, "Theirs", theirs), ERROR_SUCCESS);
    EXPECT_EQ(theirs, (Value{REG_DWORD, {3, 0, 0, 0}}));
    EXPECT_EQ(DeletedFilesHeld(0, root.Path()), std::vector<std::string>{});
    RegCloseKey(key);
  }
}

TEST_F(Registry, EightConcurrentWritersLoseNothing) {
  constexpr int kWriters = 8, kValues = 1000;
  std::vector<pid_t> writers;
  // The eight writers run at the same time, each writing 1000 values under a prefix of its own.
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(Spawn({"registry_test_writer", "count", "SOFTWARE\\Crowd", "w" + std::to_string(w) + "_",
                             std::to_string(kValues)},
                            root / ("writer" + std::to_string(w) + ".out"),
                            root / ("writer" + std::to_string(w) + ".err")));
  // Each writer's error output is shown when its exit code is not 0.
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(Wait(writers[w]), 0) << ReadFile(root / ("writer" + std::to_string(w) + ".err"));

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Crowd", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = ValueCount(key);
  // 8 × 1000 = 8000 values, so no writer's value was lost.
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kValues));
  int wrong = 0;
  for (int w = 0; w < kWriters; ++w)
    for (DWORD i = 0; i < kValues; ++i) {
      // ~0u is no value a writer stores, so a read that leaves the data unwritten is counted as
      // wrong.
      DWORD data = ~0u, size = sizeof data, type = 0;
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
              ERROR_SUCCESS ||
          type != REG_DWORD || data != i)
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  RegCloseKey(key);
}

// A process that opens a hive while another is still setting up the new file
// waits for it, instead of failing with ERROR_BUSY.
TEST_F(Registry, OpeningAHiveThatAnotherProcessIsSettingUpWaits) {
  // The other process: SQLite's reserved lock on the new, empty file (the
  // byte after the file format's first GiB).
  std::filesystem::create_directories(root / "registry");
  // Created here rather than by SQLite, so the file stays empty, as a new hive is while it is
  // being set up.
  int hive = open((root / "registry/HKLM.hive").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(hive, 0);
  struct flock reserved {};
  reserved.l_type = F_WRLCK;
  reserved.l_whence = SEEK_SET;
  reserved.l_start = 0x40000001;
  reserved.l_len = 1;
  // F_SETLK does not wait; the lock belongs to this process until a descriptor of the file is
  // closed.
  ASSERT_EQ(fcntl(hive, F_SETLK, &reserved), 0);

  int fds[2];
  // O_CLOEXEC keeps both ends out of the writer, which gets only its duplicate on standard output.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // With a pipe given, the empty output file name is not used.
  pid_t writer = Spawn({"registry_test_writer", "count", "SOFTWARE\\Late", "v", "1"}, "", root / "late.err", fds[1]);
  close(fds[1]);
  // While the lock is held the writer cannot end: its output stays open.
  pollfd output{fds[0], POLLIN, 0};
  // Zero means that within 500 ms there was neither data nor a hang-up, so the writer is still
  // waiting.
  EXPECT_EQ(poll(&output, 1, 500), 0) << ReadFile(root / "late.err");
  // Closing the file releases this process's lock on it, so the writer can go on.
  close(hive);  // the set-up is done
  EXPECT_EQ(Wait(writer), 0) << ReadFile(root / "late.err");
  close(fds[0]);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Late", 0, KEY_READ, &key), ERROR_SUCCESS);
  Value value;
  // "v" plus the count of 1 gives one value, v0, holding 0.
  EXPECT_EQ(Get(key, "v0", value), ERROR_SUCCESS);
  EXPECT_EQ(value, (Value{REG_DWORD, {0, 0, 0, 0}}));
  RegCloseKey(key);
}

TEST_F(Registry, AKilledWriterLeavesEveryFlushedValue) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t writer = Spawn({"registry_test_writer", "endless", "SOFTWARE\\Killed"}, "", root / "killed.err", fds[1]);
  close(fds[1]);
  // kill(-1) would end every process the user may signal.
  ASSERT_GT(writer, 0);
  // Lines arrive after each flush; kill while the writer is in full swing.
  FILE* lines = fdopen(fds[0], "r");
  long lastFlushed = -1;
  char line[32];
  while (lastFlushed < 150 && std::fgets(line, sizeof line, lines)) lastFlushed = std::atol(line);
  kill(writer, SIGKILL);
  // SIGKILL gives no chance to clean up, and Wait reports it as 128 plus the signal number.
  EXPECT_EQ(Wait(writer), 128 + SIGKILL) << ReadFile(root / "killed.err");
  // fclose also closes the pipe's read end.
  std::fclose(lines);
  ASSERT_EQ(lastFlushed, 150);

  // The hive opens, and holds v0 .. vN without a gap (N >= the last flush).
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Killed", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = ValueCount(key);
  // Values after the 150th may also have been saved before the kill, but no flushed value may be
  // missing.
  EXPECT_GE(values, static_cast<DWORD>(lastFlushed + 1));
  for (DWORD i = 0; i < values; ++i) {
    Value value;
    ASSERT_EQ(Get(key, ("v" + std::to_string(i)).c_str(), value), ERROR_SUCCESS) << i;
    // Each value must hold the data of its own number, so no value is mixed up with another or
    // half written.
    ASSERT_EQ(value, (Value{REG_BINARY, EndlessWriterData(i)})) << i;
  }
  RegCloseKey(key);
  // Another process reads it as well, and can go on writing.
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Killed", "/v", "v0"}).exitCode, 0);
  // Without /t, reg stores the value as REG_SZ.
  EXPECT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Killed", "/v", "after", "/d", "x"}).exitCode, 0);
}

// ---- the reg tool ----

TEST_F(Registry, RegAddQueryAndDeleteRoundTrip) {
  const std::string key = "HKCU\\Software\\Tovik\\RoundTrip";
  struct Case {
    std::vector<std::string> add;  // after "/v NAME"
    std::string shown;             // the query line after the name
  };
  const std::vector<std::pair<std::string, Case>> cases = {
      {"Text", {{"/d", "hello world"}, "REG_SZ    hello world"}},
      {"Implicit", {{}, "REG_SZ    "}},
      {"Path", {{"/t", "reg_expand_sz", "/d", "%TEMP%\\x"}, "REG_EXPAND_SZ    %TEMP%\\x"}},
      {"Level", {{"/t", "REG_DWORD", "/d", "50"}, "REG_DWORD    0x32"}},
      {"Largest", {{"/t", "REG_DWORD", "/d", "4294967295"}, "REG_DWORD    0xffffffff"}},
      {"HexNumber", {{"/t", "REG_DWORD", "/d", "0X0000001f"}, "REG_DWORD    0x1f"}},
      {"Blob", {{"/t", "REG_BINARY", "/d", "00ff7F"}, "REG_BINARY    00FF7F"}},
      {"List", {{"/t", "REG_MULTI_SZ", "/d", "a\\0b\\0c"}, "REG_MULTI_SZ    a\\0b\\0c"}},
      {"Commas", {{"/t", "REG_MULTI_SZ", "/s", ",", "/d", "x,y"}, "REG_MULTI_SZ    x\\0y"}},
  };
  // A query starts with an empty line and then the key under its full root name.
  std::string expected = "\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\n";
  for (const auto& [name, c] : cases) {
    std::vector<std::string> args = {"add", key, "/v", name};
    args.insert(args.end(), c.add.begin(), c.add.end());
    auto added = Reg(args);
    ASSERT_EQ(added.exitCode, 0) << name << ": " << added.err;
    EXPECT_EQ(added.out, "The operation completed successfully.\n");
    // The lines are expected in the order the values were added.
    expected += "    " + name + "    " + c.shown + "\n";
  }
  ASSERT_EQ(Reg({"add", key, "/ve", "/d", "standard"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", key + "\\Sub"}).exitCode, 0);
  // The default value is shown as (Default); after the values, each sub-key gets a heading of its
  // own.
  expected += "    (Default)    REG_SZ    standard\n\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\\Sub\n";
  auto query = Reg({"query", key});
  EXPECT_EQ(query.exitCode, 0) << query.err;
  EXPECT_EQ(query.out, expected);

  // The bytes stored are those a program would store.
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tovik\\RoundTrip", 0, KEY_READ, &opened), ERROR_SUCCESS);
  Value value;
  ASSERT_EQ(Get(opened, "List", value), ERROR_SUCCESS);
  // Each string gets its terminator and the list an extra one: a, b and c take 7 bytes in all.
  EXPECT_EQ(value, (Value{REG_MULTI_SZ, Bytes(std::string_view("a\0b\0c\0\0", 7))}));
  ASSERT_EQ(Get(opened, "Text", value), ERROR_SUCCESS);
  // reg stores REG_SZ data with its terminator: 11 characters give 12 bytes.
  EXPECT_EQ(value, (Value{REG_SZ, Bytes(std::string_view("hello world\0", 12))}));
  RegCloseKey(opened);

  auto one = Reg({"query", key, "/v", "LEVEL"});
  // A query for a single value shows the name as it was asked for (LEVEL), followed by an empty
  // line.
  EXPECT_EQ(one.out, "\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\n    LEVEL    REG_DWORD    0x32\n\n");
  ASSERT_EQ(Reg({"add", key + "\\Sub", "/v", "Level", "/t", "REG_DWORD", "/d", "7"}).exitCode, 0);
  // /s also searches the sub-keys and ends with the number of matches found.
  auto search = Reg({"query", key, "/v", "Level", "/s"});
  EXPECT_EQ(search.exitCode, 0);
  EXPECT_EQ(search.out,
            "\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\n    Level    REG_DWORD    0x32\n"
            "\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\\Sub\n    Level    REG_DWORD    0x7\n"
            "\nEnd of search: 2 match(es) found.\n");
  auto all = Reg({"query", "HKEY_CURRENT_USER\\Software\\Tovik", "/s"});
  EXPECT_NE(all.out.find("\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\\Sub\n    Level    REG_DWORD    0x7\n"),
            std::string::npos)
      << all.out;

  EXPECT_EQ(Reg({"delete", key, "/v", "Level", "/f"}).exitCode, 0);
  const std::string notFound = "ERROR: The system was unable to find the specified registry key or value.\n";
  auto gone = Reg({"query", key, "/v", "Level"});
  // A missing value gives exit code 1 and the message on standard error.
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(gone.err, notFound);
  // /va removes every value of the key but keeps its sub-key, which the query below still lists.
  EXPECT_EQ(Reg({"delete", key, "/va", "/f"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", key}).out,
            "\nHKEY_CURRENT_USER\\Software\\Tovik\\RoundTrip\\Sub\n");
  EXPECT_EQ(Reg({"delete", key, "/f"}).exitCode, 0);
  auto missing = Reg({"query", key});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, notFound);
  // Deleting a key that is already gone also fails with the same message.
  EXPECT_EQ(Reg({"delete", key, "/f"}).err, notFound);
}

TEST_F(Registry, RegWithoutForceTakesNoForAnAnswerWithoutATerminal) {
  const std::string key = "HKLM\\SOFTWARE\\Careful";
  ASSERT_EQ(Reg({"add", key, "/v", "Keep", "/d", "old"}).exitCode, 0);

  // Without /f reg asks first, and with standard input from /dev/null it takes the answer as No.
  auto overwrite = Reg({"add", key, "/v", "Keep", "/d", "new"});
  EXPECT_EQ(overwrite.exitCode, 1);
  EXPECT_EQ(overwrite.out,
            "Value Keep exists, overwrite(Yes/No)? No (standard input is not a terminal; use /f to confirm)\n"
            "The operation was canceled by the user.\n");
  // Deleting the whole key without /f is refused in the same way.
  auto removeKey = Reg({"delete", key});
  EXPECT_EQ(removeKey.exitCode, 1);
  EXPECT_EQ(Reg({"delete", key, "/v", "Keep"}).exitCode, 1);
  // Neither refusal changed the stored data.
  EXPECT_NE(Reg({"query", key, "/v", "Keep"}).out.find("REG_SZ    old"), std::string::npos);

  EXPECT_EQ(Reg({"add", key, "/v", "Keep", "/d", "new", "/f"}).exitCode, 0);
  EXPECT_NE(Reg({"query", key, "/v", "Keep"}).out.find("REG_SZ    new"), std::string::npos);

  // At a terminal reg asks, and a Yes goes ahead.
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  // The answer is written before the child starts, and the child reads it from its terminal.
  ASSERT_EQ(write(terminal, "yes\n", 4), 4);
  pid_t asked = Spawn({"reg", "delete", key, "/v", "Keep"}, root / "asked.out", root / "asked.err", -1,
                      ptsname(terminal));
  EXPECT_EQ(Wait(asked), 0) << ReadFile(root / "asked.err");
  close(terminal);
  // Only the prompt and the result reach the file, with no line break after the prompt.
  EXPECT_EQ(ReadFile(root / "asked.out"),
            "Delete the registry value Keep (Yes/No)? The operation completed successfully.\n");
  EXPECT_EQ(Reg({"query", key, "/v", "Keep"}).exitCode, 1);
}

TEST_F(Registry, RegRefusesBadCommandLinesAndChangesNothing) {
  const std::string syntax = "ERROR: Invalid syntax.\n";
  const std::string keyName = "ERROR: Invalid key name.\n";
  const std::string dword = "ERROR: Invalid data for REG_DWORD";
  // Each command line must fail with exit code 1, a message that begins as given, and nothing on
  // standard output.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, syntax},
      {{"copy", "HKLM\\SOFTWARE\\Bad"}, syntax},
      {{"query"}, syntax},
      {{"query", "HKXX\\SOFTWARE\\Bad"}, keyName},
      {{"query", "\\\\host\\HKLM\\SOFTWARE"}, keyName},
      {{"add", "HKLM\\SOFTWARE\\\\Bad"}, keyName},
      {{"delete", "HKLM"}, keyName},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v"}, syntax},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "x", "/ve"}, syntax},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/f", "/f"}, syntax},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/s", "::", "/t", "REG_MULTI_SZ"}, syntax},
      {{"query", "HKLM\\SOFTWARE\\Bad", "/d", "x"}, syntax},
      {{"delete", "HKLM\\SOFTWARE\\Bad", "/va", "/v", "x"}, syntax},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/t", "REG_FOO"}, "ERROR: Invalid data type \"REG_FOO\".\n"},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"}, dword},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_DWORD", "/d", "0x100000000"}, dword},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_DWORD", "/d", "99999999999999999999999"}, dword},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_DWORD", "/d", "-1"}, dword},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_DWORD", "/d", "0x"}, dword},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_BINARY", "/d", "abc"}, "ERROR: Invalid data for REG_BINARY"},
      {{"add", "HKLM\\SOFTWARE\\Bad", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
       "ERROR: Invalid data for REG_MULTI_SZ"},
  };
  for (const auto& [args, message] : cases) {
    auto result = Reg(args);
    std::string shown;
    for (const auto& arg : args) shown += " " + arg;
    EXPECT_EQ(result.exitCode, 1) << shown;
    // Only the start is compared, because some messages go on after it.
    EXPECT_EQ(result.err.substr(0, message.size()), message) << shown << "\n" << result.err;
    EXPECT_EQ(result.out, "") << shown;
  }
  HKEY bad = nullptr;
  // None of the failed commands created the key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Bad", 0, KEY_READ, &bad),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  // Help is not an error: exit code 0.
  auto help = Reg({"add", "/?"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("standard input is a terminal"), std::string::npos) << help.out;
}

// ---- damaged hives ----

// Each case damages a copy of a written hive in a machine root of its own;
// opening it must fail with the case's code, keep the file as it is, and
// never crash.
TEST(RegistryDamage, ADamagedHiveGivesAClearErrorAndStaysAsItIs) {
  // Opening for reading as well as writing keeps the file's length; the bytes at `offset` are
  // overwritten in place.
  auto patch = [](const std::string& file, std::size_t offset, std::string_view bytes) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& hive)> damage;
    DWORD code;
  };
  const std::vector<Case> cases = {
      {"garbage",
       [](const std::string& hive) { testing_support::WriteFile(hive, std::string(10000, 'x') + "not a hive"); },
       ERROR_REGISTRY_CORRUPT},
      {"truncated", [](const std::string& hive) { std::filesystem::resize_file(hive, std::filesystem::file_size(hive) / 2); },
       ERROR_REGISTRY_CORRUPT},
      {"overwritten schema", [&](const std::string& hive) { patch(hive, 100, std::string(3000, '\xA5')); },
       ERROR_REGISTRY_CORRUPT},
      // Another program's SQLite file, and a hive of a newer layout (application id, user version).
      {"foreign database", [&](const std::string& hive) { patch(hive, 68, "ABCD"); }, ERROR_BADDB},
      {"newer layout", [&](const std::string& hive) { patch(hive, 60, std::string("\0\0\0\x63", 4)); }, ERROR_BADDB},
  };
  // One hive of some size serves every case as a copy. It is written here;
  // the flush moves every change from the hive's log into the file itself.
  std::string written;
  // 20000 bytes, so the blob needs several pages of the hive.
  const std::vector<BYTE> blob = [] {
    std::vector<BYTE> bytes(20000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
    return bytes;
  }();
  {
    TempMachineRoot source;
    HKEY big = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Big");
    ASSERT_EQ(Set(big, "Blob", REG_BINARY, blob), ERROR_SUCCESS);
    for (int i = 0; i < 50; ++i) {
      HKEY key = Create(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Key" + std::to_string(i)).c_str());
      // "v" with its terminator, 2 bytes.
      ASSERT_EQ(Set(key, "n", REG_SZ, Bytes(std::string("v", 2))), ERROR_SUCCESS);
      RegCloseKey(key);
    }
    ASSERT_EQ(RegFlushKey(big), ERROR_SUCCESS);
    RegCloseKey(big);
    // Read after the flush, so the bytes in the file hold every change.
    written = ReadFile(source / "registry/HKLM.hive");
  }
  {  // the copy is whole: undamaged, it opens and holds every value
    // Shows that the copy alone, without the log it had, opens and holds the data.
    TempMachineRoot copy;
    std::filesystem::create_directories(copy / "registry");
    testing_support::WriteFile(copy / "registry/HKLM.hive", written);
    struct Stored {
      const char* path;
      const char* name;
      Value value;
    };
    // Key49 is the last of the 50 small keys.
    const Stored values[] = {{"SOFTWARE\\Big", "Blob", {REG_BINARY, blob}},
                             {"SOFTWARE\\Key49", "n", {REG_SZ, Bytes(std::string("v", 2))}}};
    for (const Stored& stored : values) {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, stored.path, 0, KEY_READ, &key), ERROR_SUCCESS) << stored.path;
      Value value;
      EXPECT_EQ(Get(key, stored.name, value), ERROR_SUCCESS) << stored.path;
      EXPECT_EQ(value, stored.value) << stored.path;
      RegCloseKey(key);
    }
  }
  for (const auto& c : cases) {
    TempMachineRoot root;
    std::string hive = root / "registry/HKLM.hive";
    // Every case except garbage starts from the written hive.
    if (std::string(c.name) != "garbage") {
      std::filesystem::create_directories(root / "registry");
      testing_support::WriteFile(hive, written);
    }
    c.damage(hive);
    // Kept so that the file can be compared after the attempts to open it.
    const std::string before = ReadFile(hive);

    HKEY key = nullptr;
    // The failure shows when reading a key as well as when writing a value on the root itself
    // below.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), static_cast<LONG>(c.code)) << c.name;
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "x", 1), static_cast<LONG>(c.code)) << c.name;
    auto query = Reg({"query", "HKLM\\SOFTWARE"});
    EXPECT_EQ(query.exitCode, 1) << c.name;
    // reg prints ErrorText's message without its last two characters, after "ERROR: ".
    EXPECT_EQ(query.err, "ERROR: " + ErrorText(c.code).substr(0, ErrorText(c.code).size() - 2) + "\n") << c.name;
    // No attempt may repair, rewrite or remove the damaged file.
    EXPECT_EQ(ReadFile(hive), before) << c.name;
    // The other hives are untouched by the damage.
    EXPECT_EQ(RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Fine")), ERROR_SUCCESS) << c.name;
  }
}

}  // namespace
