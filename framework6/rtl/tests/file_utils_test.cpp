/*
 * Tests file-dialog filter text built from descriptions and extensions, and the reading of a
 * fixed-layout file header from a stream. Each header is encoded with fwformats::EncodeFileHeader
 * and read back through CFileHeader, so both sides must agree on the layout. Check fails for an
 * older build or for a different signature.
 */
#include "framework6/rtl/file_utils.h"

#include <gtest/gtest.h>

#include "fw6_test_support.h"
#include "fwformats/file_header.h"
#include "framework6/rtl/exceptions.h"

using namespace fw6;

class FileUtilsTest : public fw6_testing::FrameworkTest {};

TEST_F(FileUtilsTest, FilterTextsAndTags) {
  // Each extension gets a '*' and is joined with ';'. The pattern is shown in parentheses after
  // the description, then '|', then the pattern again.
  EXPECT_EQ(CFileFilter::BuildFilter("Texts", {".txt", ".log"}), "Texts (*.txt;*.log)|*.txt;*.log");
  TOwned<CFileFilter> filter(New<CFileFilter>());
  filter->AddFilter("Texts", ".txt", 1);
  filter->AddFilter("Logs", ".log", 2);
  filter->AddFilter("Texts", ".txt", 3);  // the same item again: nothing
  EXPECT_EQ(filter->Count(), 2);
  // Items keep the order they were first added in, and each keeps its own tag.
  EXPECT_EQ(filter->Tag(1), 2);
  EXPECT_EQ(filter->Extension(1), ".log");
  EXPECT_EQ(filter->FilterText(), "Texts (*.txt)|*.txt|Logs (*.log)|*.log");
}

TEST_F(FileUtilsTest, HeaderReadsTheLayoutAndChecksSignatureAndVersion) {
  fwformats::FileHeaderRecord record;
  record.SetSignature("VOSK");
  record.version = (2 << 16) + 5;
  record.build = (1 << 16) + 9;
  record.SetDescription("Sample");
  const auto raw = fwformats::EncodeFileHeader(record);
  delphi::TMemoryStream stream(std::vector<std::uint8_t>(raw.begin(), raw.end()));
  TOwned<CFileHeader> header(New<CFileHeader>());
  header->Read(stream);
  EXPECT_EQ(header->Signature, "VOSK");
  EXPECT_EQ(header->Version()->ToString(), "2.5.1.9");
  // Description is a fixed 40-byte field: "Sample" plus 34 NUL bytes, with no trimming.
  EXPECT_EQ(header->Description, std::string("Sample") + std::string(34, '\0'));
  EXPECT_NO_THROW(header->Check("f.dat", "VOSK", 2, 5, 1, 9, true));
  try {
    // Build 10 is above the file's 9, so the file counts as older, and the message names the file
    // and the required version.
    header->Check("f.dat", "VOSK", 2, 5, 1, 10, true);
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "File version 'f.dat' is older than '2.5.1.10'");
  }
  try {
    header->Check("f.dat", "WOQR", 1, 0, 0, 0, false);  // another signature fails whatever the version
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Unknown file format: 'f.dat'");
  }

  // The stream is only ten bytes, far shorter than the encoded header, yet Read still succeeds.
  // The description comes back as all NULs and the version as "1.3".
  delphi::TMemoryStream shortFile(std::vector<std::uint8_t>{'V', 'O', 'S', 'K', 62, 0, 3, 0, 1, 0});
  header->Read(shortFile);
  EXPECT_EQ(header->Description, std::string(40, '\0'));
  EXPECT_EQ(header->Version()->ToString(), "1.3");
  EXPECT_EQ(std::string(CFileHeader::DefaultDescription).size(), 20u);
}
