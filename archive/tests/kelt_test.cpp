// The archive tool end to end: the program packs and unpacks real trees, and
// refuses damaged or hostile archives before it writes anything.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/kelt_command_line.h"
#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "archive/rumbo_archive.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/init.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

std::string Zlib(const std::string& data) {
  uLongf length = compressBound(uLong(data.size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  out.resize(length);
  return out;
}

std::string Inflate(const std::string& stream) {
  std::string out(1 << 20, '\0');
  uLongf length = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                       stream.size()),
            Z_OK);
  out.resize(length);
  return out;
}

// 100-ns ticks since 1601 of a Unix time in seconds.
std::uint64_t Ticks(std::int64_t unixSeconds) { return 116444736000000000ULL + std::uint64_t(unixSeconds) * 10000000ULL; }

void SetTimes(const std::string& path, std::uint64_t access, std::uint64_t write) {
  win::HANDLE file = win::CreateFileA(path.c_str(), win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
  const win::FILETIME a{win::DWORD(access), win::DWORD(access >> 32)}, w{win::DWORD(write), win::DWORD(write >> 32)};
  win::SetFileTime(file, nullptr, &a, &w);
  win::CloseHandle(file);
}

void GetTimes(const std::string& path, std::uint64_t& access, std::uint64_t& write) {
  win::HANDLE file = win::CreateFileA(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
  win::FILETIME a{}, w{};
  win::GetFileTime(file, nullptr, &a, &w);
  win::CloseHandle(file);
  access = std::uint64_t(a.dwHighDateTime) << 32 | a.dwLowDateTime;
  write = std::uint64_t(w.dwHighDateTime) << 32 | w.dwLowDateTime;
}

// One file of a crafted archive; a damaged one has a byte of its stream flipped.
struct Item {
  std::string folder, name, data;
  bool damaged = false;
};

// An archive as the tool writes it, built from items; without attributes,
// as older tools wrote it (no block after the table).
std::string BuildArchive(const std::vector<Item>& items, bool withAttributes = true) {
  rumbo::CRumboArchive archive;
  delphi::TMemoryStream stream;
  archive.WriteHeader(stream);
  for (const auto& item : items) {
    rumbo::CRumboArchiveEntry entry;
    entry.Folder = item.folder;
    entry.Name = item.name;
    entry.LastWriteTime = Ticks(1000000000);
    std::string z = Zlib(item.data);
    if (item.damaged) z[z.size() - 3] ^= 0x55;  // in the checksum
    entry.Offset = std::uint32_t(stream.Position());
    entry.CompressedSize = std::uint32_t(z.size());
    stream.WriteBuffer(z.data(), std::int64_t(z.size()));
    archive.Entries.push_back(entry);
  }
  archive.WriteTable(stream);
  std::string bytes(stream.Data().begin(), stream.Data().end());
  if (!withAttributes) bytes.resize(bytes.size() - 8 - 4 * items.size());
  return bytes;
}

// The engines run in-process inside a framework session, its log in the machine root.
class KeltTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    fw6::CFileEventLog::SetLogFileName(root / "test.log");
  }
  void TearDown() override { fw6::ShutdownFramework(); }
  // Runs the tool; its output (status lines and boxes) lands in output_.
  int Kelt(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{testing_support::BinPath("Kelt")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int code = testing_support::RunProgram(argv, "", root / "kelt.out", true);
    output_ = ReadFile(root / "kelt.out");
    return code;
  }
  std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string output_;
};

TEST_F(KeltTest, PackThenUnpackReproducesTheTreeWithTimesAndExecutableBits) {
  const std::string source = root / "src dir";
  WriteFile(source + "/top.txt", std::string(5000, 'a') + "end");
  WriteFile(source + "/empty.dat", "");
  WriteFile(source + "/sub \"q\"/deeper/note.txt", "nested");
  WriteFile(source + "/bin/tool", std::string("\x7f" "ELF\x02\x01", 6) + std::string(100, '\0'));
  WriteFile(source + "/bin/run.sh", "#!/bin/sh\necho hi\n");
  WriteFile(source + "/bin/plain", "data");
  WriteFile(source + "/bin/bare-script", "echo no first line\n");
  for (const char* program : {"/bin/tool", "/bin/run.sh", "/bin/bare-script"})
    fs::permissions(source + program, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
  SetTimes(source + "/sub \"q\"/deeper/note.txt", Ticks(1200000000) + 1234567, Ticks(1100000000) + 7654321);
  const std::string archive = source + "/update.rar";

  ASSERT_EQ(Kelt({"\"" + source + "\"", "\"" + archive + "\""}), 0) << output_;
  EXPECT_NE(output_.find("Writing entries..."), std::string::npos);

  // The destination already holds a program that the archive's "plain"
  // replaces, and a file the archive does not know.
  const std::string target = root / "dest";
  WriteFile(target + "/bin/plain", "old");
  fs::permissions(target + "/bin/plain", fs::perms::owner_exec, fs::perm_options::add);
  WriteFile(target + "/keep.txt", "mine");

  ASSERT_EQ(Kelt({"-x", "\"" + target + "\"", archive}), 0) << output_;
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"bin", "bin/bare-script", "bin/plain", "bin/run.sh", "bin/tool",
                                                       "empty.dat", "keep.txt",
                                                       "sub \"q\"", "sub \"q\"/deeper", "sub \"q\"/deeper/note.txt", "top.txt"}));
  // Times first: reading a file may move its access time.
  std::uint64_t access = 0, write = 0;
  GetTimes(target + "/sub \"q\"/deeper/note.txt", access, write);
  EXPECT_EQ(access, Ticks(1200000000) + 1234567);
  EXPECT_EQ(write, Ticks(1100000000) + 7654321);
  for (const char* name :
       {"top.txt", "empty.dat", "sub \"q\"/deeper/note.txt", "bin/tool", "bin/run.sh", "bin/plain", "bin/bare-script"})
    EXPECT_EQ(ReadFile(target + "/" + name), ReadFile(source + "/" + name)) << name;
  EXPECT_EQ(ReadFile(target + "/keep.txt"), "mine");
  // What was executable when packed is executable again, and only that.
  for (const char* program : {"/bin/tool", "/bin/run.sh", "/bin/bare-script"})
    EXPECT_TRUE(win::IsFileExecutable((target + program).c_str())) << program;
  EXPECT_FALSE(win::IsFileExecutable((target + "/bin/plain").c_str()));
  EXPECT_FALSE(win::IsFileExecutable((target + "/top.txt").c_str()));
  // Only the files themselves were written: no temporary file stays.
  EXPECT_EQ(Listing(target).size(), 11u);
}

// An archive of an older tool has no attribute record: programs are told by
// their first bytes or by the program they replace.
TEST_F(KeltTest, ArchivesWithoutAttributesMarkProgramsByTheirContents) {
  WriteFile(root / "dest/bin/plain", "old");
  fs::permissions(root / "dest/bin/plain", fs::perms::owner_exec, fs::perm_options::add);
  WriteFile(root / "a.rar", BuildArchive({{"bin\\", "tool", std::string("\x7f" "ELF\x02", 5)},
                                          {"bin\\", "run.sh", "#!/bin/sh\n"},
                                          {"bin\\", "plain", "data"},
                                          {"", "notes.txt", "text"}},
                                         false));
  ASSERT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), 0) << output_;
  for (const char* program : {"/bin/tool", "/bin/run.sh", "/bin/plain"})
    EXPECT_TRUE(win::IsFileExecutable((root / "dest" + program).c_str())) << program;
  EXPECT_FALSE(win::IsFileExecutable((root / "dest/notes.txt").c_str()));
}

// Colons are ordinary in names on both sides; a backslash, the archive's
// folder separator, cannot be kept in a name, so packing refuses it before
// it writes the archive.
TEST_F(KeltTest, ColonsRoundTripAndBackslashesAreRefusedAtPacking) {
  WriteFile(root / "s/man3/Dpkg::Source.3perl.gz", "perl");
  WriteFile(root / "s/C:/drive.txt", "not a drive");
  ASSERT_EQ(Kelt({root / "s", root / "a.rar"}), 0) << output_;
  ASSERT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), 0) << output_;
  EXPECT_EQ(ReadFile(root / "dest/man3/Dpkg::Source.3perl.gz"), "perl");
  EXPECT_EQ(ReadFile(root / "dest/C:/drive.txt"), "not a drive");

  for (const char* name : {"/s/back\\slash.txt", "/s/folder\\with/inner.txt"}) {
    SCOPED_TRACE(name);
    fs::remove_all(root / "s");
    WriteFile(root / "s/fine.txt", "fine");
    WriteFile(root / name, "x");
    fs::remove(root / "b.rar");
    EXPECT_EQ(Kelt({root / "s", root / "b.rar"}), rumbo::kKeltFailed) << output_;
    EXPECT_NE(output_.find("cannot be archived"), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(root / "b.rar"));
  }
}

// Debian's library manual pages (names like "Dpkg::Source.3perl.gz"),
// packed and unpacked, come back byte for byte.
TEST_F(KeltTest, TheSystemsManualPagesRoundTrip) {
  const fs::path man = "/usr/share/man/man3";
  if (!fs::is_directory(man)) GTEST_SKIP() << "no /usr/share/man/man3 here";
  ASSERT_EQ(Kelt({man.string(), root / "man.rar"}), 0) << output_;
  ASSERT_EQ(Kelt({"-x", root / "man", root / "man.rar"}), 0) << output_;
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(man)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const fs::path copy = root / "man" / fs::relative(e.path(), man);
    ASSERT_TRUE(fs::exists(copy)) << copy;
    ASSERT_EQ(ReadFile(copy), ReadFile(e.path())) << copy;
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST_F(KeltTest, ArchiveLayoutIsExact) {
  const std::string source = root / "s";
  WriteFile(source + "/a.txt", "alpha");
  WriteFile(source + "/d/e/b.txt", "beta");
  const std::string archive = root / "out.rar";
  ASSERT_EQ(Kelt({source, archive}), 0) << output_;
  const std::string bytes = ReadFile(archive);
  ASSERT_GT(bytes.size(), 70u);
  EXPECT_EQ(bytes.substr(0, 4), "RUMB");
  EXPECT_EQ(bytes[4], 62);
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(U32(bytes, 6), 65536u);
  EXPECT_EQ(bytes.substr(10, 20), "Made by Tovik Sparlo");
  EXPECT_EQ(bytes.substr(30, 32), std::string(32, '\0'));
  const std::uint32_t table = U32(bytes, 62);
  ASSERT_EQ(U32(bytes, table), 2u);
  std::size_t at = table + 4, expectedOffset = 66;
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    const std::uint32_t folderLength = U32(bytes, at);
    const std::string folder = bytes.substr(at + 4, folderLength);
    at += 4 + folderLength;
    const std::uint32_t nameLength = U32(bytes, at);
    const std::string name = bytes.substr(at + 4, nameLength);
    at += 4 + nameLength;
    EXPECT_EQ(U32(bytes, at), 0u);  // Size
    at += 4 + 24;
    const std::uint32_t offset = U32(bytes, at), length = U32(bytes, at + 4);
    at += 8;
    EXPECT_EQ(offset, expectedOffset);  // back to back from 66
    expectedOffset += length;
    const std::string stream = bytes.substr(offset, length);
    EXPECT_EQ(stream, Zlib(Inflate(stream)));  // one level-9 zlib stream
    paths.push_back(folder + name + "=" + Inflate(stream));
  }
  EXPECT_EQ(expectedOffset, table);
  // The attribute block closes the archive: neither file is a program.
  EXPECT_EQ(bytes.substr(at, 4), "RATR");
  EXPECT_EQ(U32(bytes, at + 4), 2u);
  EXPECT_EQ(U32(bytes, at + 8), 0u);
  EXPECT_EQ(U32(bytes, at + 12), 0u);
  EXPECT_EQ(at + 16, bytes.size());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"a.txt=alpha", "d\\e\\b.txt=beta"}));
}

TEST_F(KeltTest, EmptyFolderGivesHeaderAndEmptyTable) {
  fs::create_directories(root / "empty");
  ASSERT_EQ(Kelt({root / "empty", root / "e.rar"}), 0) << output_;
  const std::string bytes = ReadFile(root / "e.rar");
  ASSERT_EQ(bytes.size(), 78u);
  EXPECT_EQ(U32(bytes, 62), 66u);
  EXPECT_EQ(U32(bytes, 66), 0u);
  EXPECT_EQ(bytes.substr(70, 4), "RATR");
  ASSERT_EQ(Kelt({"-x", root / "out", root / "e.rar"}), 0) << output_;
}

TEST_F(KeltTest, CommandLine) {
  using Mode = rumbo::KeltCommandLine::Mode;
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    std::string folder, archive;
  } cases[] = {
      {{}, Mode::Usage, "", ""},
      {{"only"}, Mode::Usage, "", ""},
      {{"-x", "dir"}, Mode::Usage, "", ""},
      {{"dir", "a.rar"}, Mode::Pack, "dir", "a.rar"},
      {{"\"my dir\"", "\"a b.rar\"", "extra"}, Mode::Pack, "my dir", "a b.rar"},
      {{"-x", "\"my dir\"", "a.rar"}, Mode::Extract, "my dir", "a.rar"},
      {{"-X", "dir", "a.rar"}, Mode::Pack, "-X", "dir"},
      {{"\"", "a\"b"}, Mode::Pack, "\"", "a\"b"},
  };
  for (const auto& c : cases) {
    const auto line = rumbo::ParseKeltCommandLine(c.arguments);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.archive, c.archive);
  }
  EXPECT_EQ(Kelt({"lonely"}), rumbo::kKeltUsage);
  EXPECT_NE(ReadFile(root / "msgbox/boxes.log").find("Usage: kelt [-x] <Directory name> <Archive file name>"),
            std::string::npos);
}

TEST_F(KeltTest, HostileOrDamagedArchivesAreRefusedBeforeAnythingIsWritten) {
  const std::string good = BuildArchive({{"", "first.txt", "one"}, {"sub\\", "second.txt", "two"}});
  const std::uint32_t table = U32(good, 62);
  struct Case {
    const char* what;
    std::string bytes;
    const char* named;  // the entry or text the refusal names
  };
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::string b = good;
    PutU32(b, at, value);
    return b;
  };
  std::string badSignature = good;
  badSignature[0] = 'X';
  std::string oldVersion = patched(6, 0x00000009);  // 0.9
  std::vector<Case> cases = {
      {"parent folder", BuildArchive({{"", "ok.txt", "x"}, {"..\\", "evil.txt", "x"}}), "..\\evil.txt"},
      {"nested parent", BuildArchive({{"", "ok.txt", "x"}, {"a\\..\\..\\", "evil.txt", "x"}}), "evil.txt"},
      {"absolute folder", BuildArchive({{"\\tmp\\", "evil.txt", "x"}}), "\\tmp\\evil.txt"},
      {"slash absolute", BuildArchive({{"/tmp/", "evil.txt", "x"}}), "/tmp/evil.txt"},
      {"separator in name", BuildArchive({{"", "..\\evil.txt", "x"}}), "evil.txt"},
      {"slash in name", BuildArchive({{"", "../evil.txt", "x"}}), "evil.txt"},
      {"dot-dot name", BuildArchive({{"", "..", "x"}}), "'..'"},
      {"empty name", BuildArchive({{"a\\", "", "x"}}), "'a\\'"},
      {"file that is also a folder", BuildArchive({{"", "a", "x"}, {"a\\", "b.txt", "y"}}), "a\\b.txt"},
      {"aborted archive", patched(62, 0), "no table"},
      {"table past the end", patched(62, std::uint32_t(good.size())), "table offset"},
      {"table inside the header", patched(62, 10), "table offset"},
      {"count too large", patched(table, 1000), "1000 entries"},
      {"name length past the end", patched(table + 4, 0x7FFFFFF0), "entry 1"},
      {"offset past the table", patched(table + 4 + 4 + 4 + 9 + 4 + 24, table), "first.txt"},
      {"offset inside the header", patched(table + 4 + 4 + 4 + 9 + 4 + 24, 10), "first.txt"},
      {"length past the table", patched(table + 4 + 4 + 4 + 9 + 4 + 24 + 4, 0xFFFFFFF0), "first.txt"},
      {"bad signature", badSignature, "Unknown file format"},
      {"old version", oldVersion, "is older than '1.0'"},
      {"truncated", good.substr(0, 40), "table offset 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "dest");
    WriteFile(root / "a.rar", c.bytes);
    EXPECT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), rumbo::kKeltFailed) << output_;
    EXPECT_NE(output_.find(c.named), std::string::npos) << output_;
    EXPECT_TRUE(Listing(root / "dest").empty());
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil.txt") && ReadFile("/tmp/evil.txt") == "x");
  }
}

TEST_F(KeltTest, LinksInTheDestinationAreNeverWrittenThrough) {
  const std::string outside = root / "outside";
  fs::create_directories(outside);
  fs::create_directories(root / "dest");
  fs::create_directory_symlink(outside, root / "dest/linked");
  WriteFile(root / "a.rar", BuildArchive({{"", "first.txt", "one"}, {"linked\\", "x.txt", "two"}}));
  EXPECT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), rumbo::kKeltFailed);
  EXPECT_NE(output_.find("linked"), std::string::npos) << output_;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(root / "dest/first.txt"));

  // A link at a file's place is replaced, its target left alone.
  WriteFile(outside + "/victim.txt", "keep");
  fs::create_symlink(outside + "/victim.txt", root / "dest/first.txt");
  WriteFile(root / "b.rar", BuildArchive({{"", "first.txt", "one"}}));
  ASSERT_EQ(Kelt({"-x", root / "dest", root / "b.rar"}), 0) << output_;
  EXPECT_FALSE(fs::is_symlink(root / "dest/first.txt"));
  EXPECT_EQ(ReadFile(root / "dest/first.txt"), "one");
  EXPECT_EQ(ReadFile(outside + "/victim.txt"), "keep");
}

TEST_F(KeltTest, DamagedStreamLeavesNoDamagedFile) {
  std::string bytes = BuildArchive({{"", "good.txt", "fine"}, {"", "bad.txt", std::string(3000, 'z')}});
  WriteFile(root / "dest/bad.txt", "previous");
  const std::uint32_t table = U32(bytes, 62);
  bytes[table - 6] ^= 0x55;  // inside the second stream
  WriteFile(root / "a.rar", bytes);
  EXPECT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), rumbo::kKeltFailed);
  EXPECT_NE(output_.find("The data of entry 'bad.txt' is damaged"), std::string::npos) << output_;
  EXPECT_EQ(ReadFile(root / "dest/bad.txt"), "previous");
  EXPECT_EQ(Listing(root / "dest"), (std::vector<std::string>{"bad.txt", "good.txt"}));
}

// Many files go through the unpacking threads at once; what lands is still
// what one file after the other would leave.
class KeltManyFilesTest : public KeltTest {
 protected:
  static constexpr int kFiles = 14;
  static std::string Name(int i) { return "f" + std::to_string(100 + i) + ".txt"; }
  static std::string Data(int i) { return std::string(std::size_t(i) * 997 + 1, char('a' + i)); }
  std::vector<Item> Items(int damaged) {
    std::vector<Item> items;
    for (int i = 0; i < kFiles; ++i) items.push_back({i % 3 ? "sub\\" : "", Name(i), Data(i), i == damaged});
    return items;
  }
  std::string Path(int i) { return root / "dest" + (i % 3 ? "/sub/" : "/") + Name(i); }
  // Runs the extracter in-process; its error text, empty when it succeeded.
  std::string Extract(const std::function<void(rumbo::CKeltExtracter&)>& setUp = {}) {
    fw6::TOwned<rumbo::CKeltExtracter> extracter(fw6::New<rumbo::CKeltExtracter>(nullptr));
    extracter->Archive.Folder = root / "dest";
    extracter->Archive.FileName = root / "a.rar";
    if (setUp) setUp(*extracter);
    try {
      extracter->Execute();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }
  void ExpectNoTemporaryFiles() {
    for (const auto& name : Listing(root / "dest")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
};

TEST_F(KeltManyFilesTest, AFailureLeavesTheFilesBeforeItWholeAndNoneAfterIt) {
  for (const int damaged : {0, 5, kFiles - 1}) {
    SCOPED_TRACE(damaged);
    fs::remove_all(root / "dest");
    WriteFile(Path(kFiles - 2), "previous");
    WriteFile(root / "a.rar", BuildArchive(Items(damaged)));
    EXPECT_NE(Extract().find("The data of entry '" + (damaged % 3 ? std::string("sub\\") : "") + Name(damaged) + "' is damaged"),
              std::string::npos);
    for (int i = 0; i < kFiles; ++i) {
      if (i < damaged)
        EXPECT_EQ(ReadFile(Path(i)), Data(i)) << i;
      else if (i == kFiles - 2)
        EXPECT_EQ(ReadFile(Path(i)), "previous");
      else
        EXPECT_FALSE(fs::exists(Path(i))) << i;
    }
    ExpectNoTemporaryFiles();
  }
}

TEST_F(KeltManyFilesTest, AnAbortLeavesWholeFilesOfTheArchivesFirstEntriesOnly) {
  WriteFile(root / "a.rar", BuildArchive(Items(-1)));
  EXPECT_EQ(Extract([](rumbo::CKeltExtracter& extracter) {
              extracter.OnProgress = [&extracter](fw6::CExecutableComponent*, std::int32_t position, std::int32_t) {
                if (position == kFiles / 2) extracter.Abort();
              };
            }),
            "");
  int unpacked = 0;
  while (unpacked < kFiles && fs::exists(Path(unpacked))) ++unpacked;
  EXPECT_LT(unpacked, kFiles / 2);
  for (int i = 0; i < kFiles; ++i) {
    if (i < unpacked)
      EXPECT_EQ(ReadFile(Path(i)), Data(i)) << i;
    else
      EXPECT_FALSE(fs::exists(Path(i))) << i;
  }
  ExpectNoTemporaryFiles();

  // Unpacked again without the abort, every file is there.
  EXPECT_EQ(Extract(), "");
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadFile(Path(i)), Data(i)) << i;
  ExpectNoTemporaryFiles();
}

TEST_F(KeltTest, AbortedPackingLeavesAnArchiveWithoutTableThatIsRefused) {
  WriteFile(root / "s/a.txt", "a");
  WriteFile(root / "s/b.txt", "b");
  fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
  maker->Archive.Folder = root / "s";
  maker->Archive.FileName = root / "a.rar";
  maker->OnProgress = [&](fw6::CExecutableComponent*, std::int32_t position, std::int32_t) {
    if (position == 1) maker->Abort();
  };
  maker->Execute();
  EXPECT_TRUE(maker->IsAborted());
  EXPECT_EQ(U32(ReadFile(root / "a.rar"), 62), 0u);
  EXPECT_EQ(Kelt({"-x", root / "dest", root / "a.rar"}), rumbo::kKeltFailed);
  EXPECT_NE(output_.find("no table of entries"), std::string::npos) << output_;
}

// Packing again over an archive keeps what stood there: a private archive
// stays private, and a link to the archive stays a link that leads to it.
TEST_F(KeltTest, PackingAgainKeepsTheArchivesPermissionsAndWritesThroughALink) {
  const auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
  const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
  const std::string archive = root / "out/a.rar", link = root / "link.rar";
  WriteFile(root / "s/a.txt", "a");
  fs::create_directories(root / "out");
  ASSERT_EQ(Kelt({root / "s", archive}), 0) << output_;
  fs::permissions(archive, privateMode);
  WriteFile(root / "s/b.txt", "b");
  ASSERT_EQ(Kelt({root / "s", archive}), 0) << output_;
  EXPECT_EQ(mode(archive), privateMode);
  EXPECT_NE(ReadFile(archive).find("b.txt"), std::string::npos);

  fs::create_symlink("out/a.rar", link);
  WriteFile(root / "s/c.txt", "c");
  ASSERT_EQ(Kelt({root / "s", link}), 0) << output_;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadFile(archive).find("c.txt"), std::string::npos);
  EXPECT_EQ(mode(archive), privateMode);
  EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{"a.rar"});
}

TEST_F(KeltTest, LinkedFoldersAreNotFollowedAndBareArchiveNamesUseTheToolFolder) {
  WriteFile(root / "s/real/a.txt", "a");
  fs::create_directory_symlink(root / "s", root / "s/real/loop");
  fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
  maker->Archive.Folder = root / "s";
  maker->Archive.FileName = "bare.rar";
  maker->ToolFolder = root / "tool";
  fs::create_directories(root / "tool");
  maker->Execute();
  ASSERT_EQ(maker->Archive.Entries.size(), 1u);
  EXPECT_EQ(maker->Archive.Entries[0].Folder, "real\\");
  EXPECT_TRUE(fs::exists(root / "tool/bare.rar"));
}

TEST_F(KeltTest, FilesReachingFourGibibytesAreRefusedAndTheArchiveThereStaysWhole) {
  WriteFile(root / "s/small.txt", "x");
  fs::create_directories(root / "out");
  ASSERT_EQ(Kelt({root / "s", root / "out/a.rar"}), 0) << output_;
  const std::string good = ReadFile(root / "out/a.rar");
  fs::resize_file(WriteFile(root / "s/huge.bin", ""), 0x100000000LL);  // sparse
  fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
  maker->Archive.Folder = root / "s";
  maker->Archive.FileName = root / "out/a.rar";
  try {
    maker->Execute();
    ADD_FAILURE() << "packed a file of 4 GiB";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("4 GiB"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadFile(root / "out/a.rar"), good);
  EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{"a.rar"});
}

}  // namespace
