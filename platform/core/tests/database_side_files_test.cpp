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

// A database in a folder every user writes into, made by its owner (this
// test) with the mode 0664.
class DatabaseSideFiles : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    shared = root / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(shared + "/db", "rows");
    ASSERT_EQ(::chmod((shared + "/db").c_str(), 0664), 0);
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

// Missing, it is made with the database's owner and mode; the owner's own
// stays as it is and gets that mode back.
TEST_F(DatabaseSideFiles, AMissingOneIsMadeAsTheDatabasesAndTheOwnersOwnStays) {
  ::umask(077);
  EXPECT_EQ(platform::PlaceSideFile(folder, "db", "-wal"), SideFile::Made);
  const struct stat made = Stat(shared + "/db-wal");
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0664u);
  EXPECT_EQ(made.st_uid, ::geteuid());
  EXPECT_EQ(made.st_size, 0);

  WriteFile(shared + "/db-shm", "index");
  ASSERT_EQ(::chmod((shared + "/db-shm").c_str(), 0600), 0);
  EXPECT_EQ(platform::PlaceSideFile(folder, "db", "-shm"), SideFile::Present);
  EXPECT_EQ(Stat(shared + "/db-shm").st_mode & 07777, 0664u);
  EXPECT_EQ(ReadFile(shared + "/db-shm"), "index");
  EXPECT_EQ(platform::PlaceSideFile(folder, "missing", "-wal"), SideFile::Failed);
  ::umask(022);
}

// Whatever else stands at the name is left as it is, and nothing is opened
// through it: a link (to a file or to nothing), a FIFO (which would wait for
// ever), a folder, a second name of the owner's file, another user's file.
TEST_F(DatabaseSideFiles, AnythingElseAtTheNameIsForeignAndLeftAlone) {
  const std::string target = WriteFile(root / "elsewhere", "kept");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const auto plant = [&](const std::string& name, const std::string& what) {
    const std::string path = shared + "/" + name;
    if (what == "link") fs::create_symlink(target, path);
    if (what == "dangling link") fs::create_symlink(root / "nowhere", path);
    if (what == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    if (what == "folder") fs::create_directory(path);
    if (what == "second name") fs::create_hard_link(target, path);
  };
  int n = 0;
  for (const char* what : {"link", "dangling link", "fifo", "folder", "second name"}) {
    SCOPED_TRACE(what);
    const std::string database = "db" + std::to_string(++n);
    WriteFile(shared + "/" + database, "rows");
    plant(database + "-wal", what);
    const struct stat before = Stat(shared + "/" + database + "-wal");
    EXPECT_EQ(platform::PlaceSideFile(folder, database, "-wal"), SideFile::Foreign);
    const struct stat after = Stat(shared + "/" + database + "-wal");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  EXPECT_FALSE(fs::exists(root / "nowhere"));
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_EQ(Stat(target).st_mode & 07777, 0600u);

  const auto other = platform::LookUpAccount("nobody");
  if (::geteuid() != 0 || !other) GTEST_SKIP() << "a file of another user needs root";
  WriteFile(shared + "/db-wal", "hers");
  ASSERT_EQ(::chown((shared + "/db-wal").c_str(), other->uid, other->gid), 0);
  EXPECT_EQ(platform::PlaceSideFile(folder, "db", "-wal"), SideFile::Foreign);
  EXPECT_EQ(Stat(shared + "/db-wal").st_uid, other->uid);
  EXPECT_EQ(ReadFile(shared + "/db-wal"), "hers");
}

}  // namespace
