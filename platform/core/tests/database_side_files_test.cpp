#include "platform/database_side_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/linux_account.h"
#include "testing/machine_root_fixture.h"

namespace fs = std::filesystem;
using platform::SideFile;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// A database in a folder only its owner makes names in, made by its owner
// (this test) with the mode 0666, as the shared statistics are.
class DatabaseSideFiles : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    shared = root / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    WriteFile(shared + "/db", "rows");
    ASSERT_EQ(::chmod((shared + "/db").c_str(), 0666), 0);
    folder = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
  }
  void TearDown() override { ::close(folder); }
  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }

  std::string shared;
  int folder = -1;
};

// Missing, the log or index is made with the database's owner and mode,
// whatever the umask; a regular file of its own that stands there stays
// with what it holds and gets that mode back, also when it has a name
// elsewhere too (nobody else makes names in the folder: another name
// elsewhere gives nobody anything the file's mode does not).
TEST_F(DatabaseSideFiles, AMissingOneIsMadeAsTheDatabasesAndARegularFileOfItsOwnStays) {
  ::umask(077);
  std::string found;
  EXPECT_EQ(platform::PlaceSideFile(folder, "db", "-wal", found), SideFile::Made);
  EXPECT_EQ(found, "");
  const struct stat made = Stat(shared + "/db-wal");
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0666u);
  EXPECT_EQ(made.st_uid, ::geteuid());
  EXPECT_EQ(made.st_size, 0);

  WriteFile(shared + "/db-shm", "index");
  ASSERT_EQ(::chmod((shared + "/db-shm").c_str(), 0600), 0);
  fs::create_hard_link(shared + "/db-shm", root / "elsewhere");
  EXPECT_EQ(platform::PlaceSideFile(folder, "db", "-shm", found), SideFile::Present);
  EXPECT_EQ(Stat(shared + "/db-shm").st_mode & 07777, 0666u);
  EXPECT_EQ(ReadFile(shared + "/db-shm"), "index");
  EXPECT_EQ(platform::PlaceSideFile(folder, "missing", "-wal", found), SideFile::Failed);
  ::umask(022);
}

// What cannot be the log or index is removed, never followed, and the file
// made in its place: a link (to a file or to nothing), a FIFO (which would
// wait for ever), an empty folder, the database itself or its other side
// file under another name, another user's file that has other names (its
// owner would lose it). A folder with something in it stays, and says so;
// another user's file of one name is taken over with what it holds.
TEST_F(DatabaseSideFiles, WhatCannotBeTheLogOrIndexIsRemovedNeverFollowed) {
  const std::string target = WriteFile(root / "elsewhere", "kept");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const auto other = platform::LookUpAccount("nobody");
  struct Case {
    const char* what;
    const char* suffix;
    const char* found;  // what the placing says it found
    SideFile placed;
  };
  const Case cases[] = {
      {"link", "-wal", "it is a symbolic link", SideFile::Replaced},
      {"dangling link", "-shm", "it is a symbolic link", SideFile::Replaced},
      {"fifo", "-shm", "it is not a regular file", SideFile::Replaced},
      {"empty folder", "-wal", "it is not a regular file", SideFile::Replaced},
      {"the database", "-wal", "it is the database file itself under another name (a hard link)",
       SideFile::Replaced},
      {"the index", "-wal", "it is db6-shm under another name (a hard link)", SideFile::Replaced},
      {"another user's file of two names", "-shm", "it belongs to nobody and has another name too (a hard link)",
       SideFile::Replaced},
      {"folder with a file", "-shm", "it is not a regular file", SideFile::Failed},
      {"another user's file", "-wal", "", SideFile::Present},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + c.suffix);
    const std::string what = c.what;
    const std::string database = "db" + std::to_string(++n), path = shared + "/" + database + c.suffix;
    if (what.rfind("another user's", 0) == 0 && (::geteuid() != 0 || !other)) continue;  // needs root
    WriteFile(shared + "/" + database, "rows");
    if (what == "link") fs::create_symlink(target, path);
    if (what == "dangling link") fs::create_symlink(root / "nowhere", path);
    if (what == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    if (what == "empty folder") fs::create_directory(path);
    if (what == "folder with a file") WriteFile(path + "/inside", "kept");
    if (what == "the database") fs::create_hard_link(shared + "/" + database, path);
    if (what == "the index") fs::create_hard_link(WriteFile(shared + "/" + database + "-shm", "index"), path);
    if (what.rfind("another user's", 0) == 0) {
      WriteFile(path, "frames");
      ASSERT_EQ(::chown(path.c_str(), other->uid, other->gid), 0);
      if (what.find("two names") != std::string::npos) fs::create_hard_link(path, shared + "/theirs");
    }
    const struct stat before = Stat(path);
    std::string found;
    EXPECT_EQ(platform::PlaceSideFile(folder, database, c.suffix, found), c.placed);
    EXPECT_EQ(found, c.found);
    const struct stat after = Stat(path);
    if (c.placed == SideFile::Failed) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      continue;
    }
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_uid, ::geteuid());
    EXPECT_EQ(after.st_mode & 07777, 0644u);  // the database's, as WriteFile made it
    EXPECT_EQ(ReadFile(shared + "/" + database), "rows");
    if (c.placed == SideFile::Present) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(ReadFile(path), "frames");
    } else {
      EXPECT_EQ(after.st_nlink, 1u);
      EXPECT_EQ(after.st_size, 0);
    }
  }
  EXPECT_FALSE(fs::exists(root / "nowhere"));
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_EQ(Stat(target).st_mode & 07777, 0600u);
  if (::geteuid() == 0 && other) EXPECT_EQ(Stat(shared + "/theirs").st_uid, other->uid);
}

// The names SQLite gives the files beside a database, and only those.
TEST(DatabaseSideFileNames, AreTheLogIndexJournalAndSuperJournals) {
  for (const auto& [path, database] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/s/Sparlo.sdf-wal", "/s/Sparlo.sdf"},
           {"/s/Sparlo.sdf-shm", "/s/Sparlo.sdf"},
           {"/s/Sparlo.sdf-journal", "/s/Sparlo.sdf"},
           {"/s/Sparlo.sdf-mj0A1B2C93F", "/s/Sparlo.sdf"},
           {"/s/Sparlo.sdf-mj0A1B2C93", "/s/Sparlo.sdf"},
           {"/s/Sparlo.sdf-mj0A1B2C9", ""},
           {"/s/Sparlo.sdf-mjXA1B2C93F", ""},
           {"/s/Sparlo.sdf", ""},
           {"-wal", ""},
       })
    EXPECT_EQ(platform::DatabaseOfSideFile(path), database) << path;
}
}  // namespace
