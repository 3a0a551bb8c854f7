/*
 * Tests path helpers, file lookup over folders, signature checks, directory creation, the binary
 * file header and file-filter text. Tests that touch the disk use the MachineRootTest fixture and
 * build every path under its root. HeaderBytes encodes a header record whose stored size the test
 * chooses, then appends ten nonzero marker bytes. That lets the header tests see whether Read
 * stops at the stored size or runs on into trailing data.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fwformats/file_header.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_classes.h"
#include "framework7/rtl/file_utils.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

using testing_support::MachineRootTest;

// Combine leaves exactly one delimiter at the join, whether both sides, one side or neither has
// one. An empty first part returns the second unchanged. Calls without a delimiter argument join
// with '/'.
TEST(Path, CombineAddsOneDelimiter) {
  EXPECT_EQ(CPath::Combine("C:\\a\\", "\\b", '\\'), "C:\\a\\b");
  EXPECT_EQ(CPath::Combine("C:\\a", "b", '\\'), "C:\\a\\b");
  EXPECT_EQ(CPath::Combine("", "b"), "b");
  EXPECT_EQ(CPath::Combine("/a/", "/b"), "/a/b");
  EXPECT_EQ(CPath::Combine("/a", "b"), "/a/b");
  EXPECT_EQ(CPath::AddTrailingDelimiter(""), "");
  EXPECT_EQ(CPath::AddTrailingDelimiter("/a"), "/a/");
  // Only the last extension is stripped: "app.tar.gz" loses ".gz" and keeps ".tar".
  EXPECT_EQ(CPath::ExtractFileNameWithoutExt("/x/app.tar.gz"), "app.tar");
  EXPECT_EQ(CPath::ChangeFileExt("/x/app", ".log"), "/x/app.log");
}

class FilesTest : public MachineRootTest {};

// A bare name is searched through the folders in order, and on success the name is replaced by the
// full path. Names with a folder part, blank names, and names missing from every folder all return
// false.
TEST_F(FilesTest, FindLooksInFoldersOnlyForBareNames) {
  testing_support::WriteFile(root / "two/data.txt", "x");
  std::string name = "data.txt";
  EXPECT_TRUE(CFile::Find(name, {root / "one", root / "two"}));
  EXPECT_EQ(name, root / "two/data.txt");
  std::string withFolder = "sub/data.txt";
  EXPECT_FALSE(CFile::Find(withFolder, {root / "two"}));
  std::string blank = "  ";
  EXPECT_FALSE(CFile::Find(blank, {root / "two"}));
  std::string missing = "none.txt";
  EXPECT_FALSE(CFile::Find(missing, {root / "two"}));
}

TEST_F(FilesTest, SignatureAndFolders) {
  const std::string file = testing_support::WriteFile(root / "f.bin", "WOQRrest");
  EXPECT_TRUE(CFile::ValidateSignature(file, "WOQR"));
  EXPECT_FALSE(CFile::ValidateSignature(file, "VOSK"));
  EXPECT_FALSE(CFile::ValidateSignature(root / "none", "WOQR"));
  EXPECT_FALSE(CFile::ValidateSignature(testing_support::WriteFile(root / "s", "WO"), "WOQR"));
  // An over-long signature of 256 characters trips an assertion instead of returning false.
  EXPECT_THROW(CFile::ValidateSignature(file, std::string(256, 'x')), EAssertionFailed);
  // A FIFO without a writer is no file to read, and nothing waits for one.
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(CFile::ValidateSignature(root / "fifo", "WOQR"));

  std::string full;
  // Create makes every missing level and reports the full path with a trailing delimiter.
  CDirectory::Create(root / "a/b/c", full);
  EXPECT_EQ(full, root / "a/b/c/");
  EXPECT_TRUE(CDirectory::Exists(root / "a/b/c"));
  try {
    // A regular file in the middle of the path makes creation fail with a CIOException naming the
    // requested path.
    CDirectory::Create(file + "/sub", full);
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Could not create directory '" + file + "/sub'");
  }
  EXPECT_TRUE(CFile::Delete(file));
  EXPECT_FALSE(CFile::Exists(file));
}

// Builds a record with version 2.3 and build 4.5, stores storedSize unchecked in its size field,
// then appends bytes 1 to 10.
std::vector<std::uint8_t> HeaderBytes(std::int16_t storedSize) {
  fwformats::FileHeaderRecord r;
  r.SetSignature("WOQR");
  r.headerSize = storedSize;
  r.version = 0x00020003;
  r.SetDescription("notes");
  r.build = 0x00040005;
  const auto raw = fwformats::EncodeFileHeader(r);
  // The buffer is raw.size() + 10 zero bytes, with the encoded header copied to its front.
  std::vector<std::uint8_t> bytes(raw.size() + 10, 0);
  std::copy(raw.begin(), raw.end(), bytes.begin());
  for (std::size_t i = 0; i < 10; ++i) bytes[raw.size() + i] = std::uint8_t(i + 1);
  return bytes;
}

TEST(FileHeader, ReadsTheLayoutAndStopsAfterTheStoredSize) {
  TOwned<CFileHeader> h(New<CFileHeader>());
  EXPECT_EQ(h->Signature, "VOSK");
  EXPECT_EQ(h->Version()->ToString(), "1.0");
  TMemoryStream full(HeaderBytes(62));
  h->Read(full);
  EXPECT_EQ(h->Signature, "WOQR");
  EXPECT_EQ(h->Version()->ToString(), "2.3.4.5");
  EXPECT_EQ(h->Description, "notes");
  EXPECT_EQ(full.Position(), 62);

  // A stored size of 54 stops the reader at 54, and the version read from the leading bytes is
  // unchanged.
  TMemoryStream shorter(HeaderBytes(54));
  h->Read(shorter);
  EXPECT_EQ(shorter.Position(), 54);
  EXPECT_EQ(h->Version()->ToString(), "2.3.4.5");

  // Stored sizes beyond 62 or below zero are not trusted: the reader consumes the 62-byte layout.
  for (std::int16_t odd : {std::int16_t(70), std::int16_t(-5)}) {
    TMemoryStream s(HeaderBytes(odd));
    h->Read(s);
    EXPECT_EQ(s.Position(), 62) << odd;
  }
  // Two bytes hold no header size (0): nothing of them counts.
  TMemoryStream tiny(std::vector<std::uint8_t>{'W', 'O'});
  h->Read(tiny);
  EXPECT_EQ(h->Signature, std::string(4, '\0'));
  EXPECT_EQ(tiny.Position(), 0);
}

TEST(FileHeader, WriteThenReadRoundTrips) {
  TOwned<CFileHeader> h(New<CFileHeader>());
  h->Signature = "ABCD";
  h->Version()->SetText("3.1.2.9");
  TMemoryStream s;
  h->Write(s);
  // A written header occupies 62 bytes, the same layout Read consumes.
  EXPECT_EQ(s.Size(), 62);
  TOwned<CFileHeader> back(New<CFileHeader>());
  back->Read(s);
  EXPECT_EQ(back->Signature, "ABCD");
  EXPECT_EQ(back->Version()->ToString(), "3.1.2.9");
  EXPECT_EQ(back->Description, CFileHeader::DefaultDescription);
}

TEST(FileHeader, CheckRefusesOtherSignaturesAndOlderVersions) {
  TOwned<CFileHeader> h(New<CFileHeader>());
  h->Version()->SetText("0.9");  // never looked at without checkVersion
  // With checkVersion false, only the signature matters, so version 0.9 passes against 9.9.9.9.
  EXPECT_NO_THROW(h->Check("f", "VOSK", 9, 9, 9, 9, false));
  try {
    h->Check("f.ssf", "WOQR", 1, 0, 0, 0, false);
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Unknown file format: 'f.ssf'");
  }
  try {
    h->Check("f", "VOSK", 1, 0, 0, 1, true);
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "File version 'f' is older than '1.0.0.1'");
  }
}

TEST(FileFilter, EntriesAreUniqueAndJoined) {
  EXPECT_EQ(CFileFilter::MakeFilterText("Text files", {".txt"}), "Text files (*.txt)|*.txt");
  EXPECT_EQ(CFileFilter::MakeFilterText("Logs", {".txt", ".log"}), "Logs (*.txt;*.log)|*.txt;*.log");
  TOwned<CFileFilter> f(New<CFileFilter>());
  // A repeated description and extension adds no entry, so "Logs" lands at index 1 with id 3.
  f->Add("Text files", ".txt", 1);
  f->Add("Text files", ".txt", 2);
  f->Add("Logs", ".log", 3);
  EXPECT_EQ(f->Count(), 2);
  EXPECT_EQ(f->Id(1), 3);
  EXPECT_EQ(f->Extension(0), ".txt");
  // GetFilter joins each entry's MakeFilterText with '|'.
  EXPECT_EQ(f->GetFilter(), "Text files (*.txt)|*.txt|Logs (*.log)|*.log");
}

}  // namespace
}  // namespace fw7
