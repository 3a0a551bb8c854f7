#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/machine_root_fixture.h"

using namespace win;
using testing_support::MachineRootTest;

TEST(Wildcard, WindowsRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"_qo_????.tm_.*", "_qo_0001.tm_", true},
      {"_qo_????.tm_.*", "_qo_0001.tm_.pdf", true},
      {"_qo_????.tm_.*", "_qo_01.tm_", false},
      {"_qo_????.tm_.*", "_qo_00001.tm_", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},
      {"*", "anything", true},
      {"x*.*", "xray.txt", true},
      {"x*.*", "yak.txt", false},
      {"*.BMP", "page.bmp", true},
      {"*.bmp", "page.bmp.tmp", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

class FileTest : public MachineRootTest {};

TEST_F(FileTest, FileHeldWithoutSharingCannotBeOpenedAgainUntilClosed) {
  std::string path = root / "log.txt";
  HANDLE first = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  HANDLE second = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(first);
  second = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
}

TEST_F(FileTest, SharedOpensCoexistAndCreateAlwaysNeverTruncatesAHeldFile) {
  std::string path = testing_support::WriteFile(root / "data.bin", "keep me");
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testing_support::ReadFile(path), "keep me");
  CloseHandle(reader);
  CloseHandle(other);
}

TEST_F(FileTest, ReadWriteSeekAndTruncate) {
  std::string path = root / "f.bin";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(f, nullptr), 11u);
  EXPECT_EQ(SetFilePointer(f, 5, nullptr, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_BEGIN), 0u);
  char buffer[32] = {};
  ASSERT_TRUE(ReadFile(f, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "hello");
  ASSERT_TRUE(ReadFile(f, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(n, 0u);  // end of file is success with nothing read
  EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  CloseHandle(f);
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(CreateFileA((root / "missing/x").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, ByteRangeLocksExcludeOtherHandles) {
  std::string path = root / "locked.bin";
  HANDLE a = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  HANDLE b = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFile(a, 0, 0, 10, 0));
  EXPECT_FALSE(LockFile(b, 5, 0, 10, 0));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  EXPECT_TRUE(LockFile(b, 10, 0, 10, 0));
  ASSERT_TRUE(UnlockFile(a, 0, 0, 10, 0));
  EXPECT_TRUE(LockFile(b, 0, 0, 10, 0));
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(FileTest, FindFirstFileListsMatchesIncludingFoldersByNameWithoutCase) {
  // Made newest first, with a name in capitals among them: listed as
  // Windows lists a folder all the same.
  std::vector<std::string> expected;
  for (int i = 12; i >= 1; --i) {
    char name[32];
    std::snprintf(name, sizeof name, i == 5 ? "_QO_%04d.tm_.PDF" : "_qo_%04d.tm_.pdf", i);
    testing_support::WriteFile(root / (std::string("d/") + name), "");
    expected.insert(expected.begin(), name);
  }
  testing_support::WriteFile(root / "d/_qo_0013.tm_", "");
  testing_support::WriteFile(root / "d/other.txt", "");
  CreateDirectoryA((root / "d/_qo_0014.tm_").c_str(), nullptr);
  expected.insert(expected.end(), {"_qo_0013.tm_", "_qo_0014.tm_"});
  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA((root / "d/_qo_????.tm_.*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::string> names{data.cFileName};
  while (FindNextFileA(find, &data)) names.push_back(data.cFileName);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(find);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(FindFirstFileA((root / "d/none*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((root / "nofolder/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, AppendAccessWritesAtTheEndWhereverTheOtherHandleIs) {
  const std::string path = root / "log.txt";
  HANDLE first = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  HANDLE second = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(first, "one\r\n", 5, &written, nullptr));
  EXPECT_TRUE(WriteFile(second, "two\r\n", 5, &written, nullptr));
  EXPECT_TRUE(WriteFile(first, "three\r\n", 7, &written, nullptr));
  CloseHandle(first);
  CloseHandle(second);
  EXPECT_EQ(testing_support::ReadFile(path), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(FileTest, TimesRoundTripAndCreationTimeIsIgnoredWhenSet) {
  const std::string path = testing_support::WriteFile(root / "t.bin", "x");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 2001-02-03 and 2010-11-12, with sub-second parts.
  const FILETIME access{0x12345670, 0x01C08D6A}, write{0x7654321F, 0x01CB82A1}, creation{1, 1};
  ASSERT_TRUE(SetFileTime(file, &creation, &access, &write));
  FILETIME gotCreation{}, gotAccess{}, gotWrite{};
  ASSERT_TRUE(GetFileTime(file, &gotCreation, &gotAccess, &gotWrite));
  EXPECT_EQ(gotAccess.dwLowDateTime, access.dwLowDateTime);
  EXPECT_EQ(gotAccess.dwHighDateTime, access.dwHighDateTime);
  EXPECT_EQ(gotWrite.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(gotWrite.dwHighDateTime, write.dwHighDateTime);
  EXPECT_NE(gotCreation.dwHighDateTime, creation.dwHighDateTime);
  // A null time leaves that time as it is.
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &access));
  ASSERT_TRUE(GetFileTime(file, nullptr, &gotAccess, &gotWrite));
  EXPECT_EQ(gotAccess.dwLowDateTime, access.dwLowDateTime);
  EXPECT_EQ(gotWrite.dwLowDateTime, access.dwLowDateTime);
  CloseHandle(file);

  // The same facts without opening the file, with its size.
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts));
  EXPECT_EQ(facts.ftLastWriteTime.dwLowDateTime, access.dwLowDateTime);
  EXPECT_EQ(facts.ftLastWriteTime.dwHighDateTime, access.dwHighDateTime);
  EXPECT_EQ(facts.nFileSizeLow, 1u);
  EXPECT_EQ(facts.nFileSizeHigh, 0u);
  EXPECT_EQ(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(GetFileAttributesExA((root / "missing").c_str(), GetFileExInfoStandard, &facts));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, ReplaceByRenameSwapsTheLinkNotItsTarget) {
  const std::string target = testing_support::WriteFile(root / "outside.txt", "keep");
  const std::string link = root / "link.txt";
  std::filesystem::create_symlink(target, link);
  EXPECT_EQ(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  const std::string fresh = testing_support::WriteFile(root / "fresh.txt", "new");
  EXPECT_FALSE(MoveFileA(fresh.c_str(), link.c_str()));
  ASSERT_TRUE(MoveFileExA(fresh.c_str(), link.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(testing_support::ReadFile(link), "new");
  EXPECT_EQ(testing_support::ReadFile(target), "keep");
  CreateDirectoryA((root / "dir").c_str(), nullptr);
  EXPECT_FALSE(MoveFileExA(target.c_str(), (root / "dir").c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(FileTest, CopyOntoItselfIsRefusedAndLosesNothing) {
  const std::string page = testing_support::WriteFile(root / "page.htm", "the only copy");
  std::filesystem::create_symlink(page, root / "link.htm");
  for (const std::string& target : {page, root / "link.htm", root / "./page.htm"}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(CopyFileA(page.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(testing_support::ReadFile(page), "the only copy");
  }
  // A longer file copied over another is replaced whole.
  const std::string other = testing_support::WriteFile(root / "other.htm", "a much longer older text");
  ASSERT_TRUE(CopyFileA(page.c_str(), other.c_str(), FALSE));
  EXPECT_EQ(testing_support::ReadFile(other), "the only copy");
}

TEST_F(FileTest, ExecutableBitFollowsReadPermissions) {
  const std::string path = testing_support::WriteFile(root / "prog", "#!/bin/sh\n");
  EXPECT_FALSE(IsFileExecutable(path.c_str()));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(SetFileExecutable(file));
  CloseHandle(file);
  EXPECT_TRUE(IsFileExecutable(path.c_str()));
  EXPECT_FALSE(IsFileExecutable(root.Path().c_str()));
}

// A name that stands for anything but a regular file is refused at once,
// for reading, writing and appending alike, even while a FIFO's other end is
// open (an open of it would then succeed).
TEST_F(FileTest, AFolderFifoOrDeviceIsRefusedWithoutWaiting) {
  const std::string fifo = root / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int peer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  for (const std::string& path : {fifo, root.Path(), std::string("/dev/null")})
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE, DWORD(FILE_APPEND_DATA)}) {
      SetLastError(ERROR_SUCCESS);
      HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_EQ(file, INVALID_HANDLE_VALUE) << path << " " << access;
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << path << " " << access;
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  ::close(peer);
}

// Holding a file never opens it: neither a pipe nor a link to one can block
// the caller, and a missing file is reported.
TEST_F(FileTest, HoldFileNeitherOpensNorFollowsAndWriteBackStarts) {
  const std::string fifo = root / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, root / "link");
  for (const std::string& path : {fifo, root / "link"}) {
    HANDLE held = HoldFile(path.c_str());
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << path;
    CloseHandle(held);
  }
  EXPECT_EQ(HoldFile((root / "missing").c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  const std::string path = testing_support::WriteFile(root / "data", "written");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_TRUE(StartFileWriteBack(file));
  CloseHandle(file);
  EXPECT_FALSE(StartFileWriteBack(INVALID_HANDLE_VALUE));
}
