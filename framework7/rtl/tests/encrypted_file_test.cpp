/*
 * Tests loading and saving encrypted text files in a temporary machine root. Each file has a
 * header with a signature and a stored header size, then a length, then the Base64 enciphered
 * text. Test files are built with BuildEncryptedFile and then patched byte by byte to get odd
 * header sizes, foreign signatures and impossible lengths. Anything that is not a regular file is
 * refused before any read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fwformats/encrypted_file.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "framework7/rtl/exceptions.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

class EncryptedFileTest : public testing_support::MachineRootTest {
 protected:
  // A file with the given stored header size, N placed where that size says.
  std::string WriteWithHeaderSize(std::int16_t storedSize, const std::string& plain, const std::string& name) {
    // Enciphers with a new component's default key, which the loads in these tests match by
    // passing the application key.
    std::string payload = plain;
    TOwned<CSimpleCryptoComponent> c(New<CSimpleCryptoComponent>(nullptr));
    c->EncryptText(payload);
    fwformats::FileHeaderRecord h;
    h.SetSignature("WOQR");
    std::string file = fwformats::BuildEncryptedFile(h, payload);
    // Writes the stored header size little-endian into bytes 4 and 5.
    file[4] = char(storedSize & 0xFF);
    file[5] = char((storedSize >> 8) & 0xFF);
    // A smaller size removes bytes so the length follows right where that size ends: 54 removes
    // the 8 bytes from offset 54 onward. Sizes of 62 or more change only the stored value.
    if (storedSize < 62) file.erase(std::size_t(storedSize), 62 - std::size_t(storedSize));
    return testing_support::WriteFile(root / name, file);
  }
};

TEST_F(EncryptedFileTest, EncryptThenReadRoundTripsWithLineBreaks) {
  const std::string plain = "Vendor=Ulmer\r\nProduct=Sparlo\r\nLink=https://example.invalid/x?y=1\r\n";
  TOwned<CEncryptedTextFile> out(New<CEncryptedTextFile>());
  out->Text = plain;
  const std::string file = root / "Sparlo.ssf";
  out->SaveToFile(file, CApplicationKey::Get());
  // A saved file is recognised by its signature.
  EXPECT_TRUE(CEncryptedTextFile::IsEncryptedFile(file));
  TOwned<CEncryptedTextFile> in(New<CEncryptedTextFile>());
  in->LoadFromFile(file, CApplicationKey::Get());
  EXPECT_EQ(in->Text, plain);
  // A successful load records the file name.
  EXPECT_EQ(in->FileName, file);
}

TEST_F(EncryptedFileTest, OtherSignatureIsAnUnknownFormat) {
  TOwned<CEncryptedTextFile> f(New<CEncryptedTextFile>());
  fwformats::FileHeaderRecord h;
  h.SetSignature("VOSK");
  const std::string file = testing_support::WriteFile(root / "v.ssf", fwformats::BuildEncryptedFile(h, "YWJj"));
  // Any signature other than the one the writer uses is not an encrypted file, and loading it
  // fails with the path quoted in the message.
  EXPECT_FALSE(CEncryptedTextFile::IsEncryptedFile(file));
  try {
    f->LoadFromFile(file, CApplicationKey::Get());
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Unknown file format: '" + file + "'");
  }
}

TEST_F(EncryptedFileTest, LengthIsReadWhereTheStoredHeaderEnds) {
  TOwned<CEncryptedTextFile> f(New<CEncryptedTextFile>());
  f->LoadFromFile(WriteWithHeaderSize(70, "seventy", "a"), CApplicationKey::Get());
  EXPECT_EQ(f->Text, "seventy");
  f->LoadFromFile(WriteWithHeaderSize(54, "fifty-four", "b"), CApplicationKey::Get());
  EXPECT_EQ(f->Text, "fifty-four");
}

TEST_F(EncryptedFileTest, LengthBeyondTheFileIsRefusedBeforeReading) {
  fwformats::FileHeaderRecord h;
  h.SetSignature("WOQR");
  std::string bytes = fwformats::BuildEncryptedFile(h, "YWJj");
  // Sets the four length bytes after the 62-byte header to 0x7FFFFFFF little-endian, far beyond
  // the file's real size.
  bytes[62] = char(0xFF);
  bytes[63] = char(0xFF);
  bytes[64] = char(0xFF);
  bytes[65] = char(0x7F);
  const std::string file = testing_support::WriteFile(root / "long.ssf", bytes);
  TOwned<CEncryptedTextFile> f(New<CEncryptedTextFile>());
  try {
    f->LoadFromFile(file, CApplicationKey::Get());
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Invalid file size: '" + file + "'");
  }
  // A 63-byte file cannot hold both the header and the length, so it is refused too.
  EXPECT_THROW(f->LoadFromFile(testing_support::WriteFile(root / "short", std::string(63, 'W')), "k"), CIOException);
}

TEST_F(EncryptedFileTest, WrongKeyLeavesTheBase64TextAndMissingFileRaises) {
  const std::string file = WriteWithHeaderSize(62, "text", "k.ssf");
  TOwned<CEncryptedTextFile> f(New<CEncryptedTextFile>());
  // The wrong key fails, but Text keeps the Base64 text as read, ending in its line break, and
  // FileName stays empty.
  EXPECT_THROW(f->LoadFromFile(file, "another-key"), CCryptoException);
  EXPECT_EQ(f->Text.back(), '\n');
  EXPECT_TRUE(f->FileName.empty());
  EXPECT_THROW(f->LoadFromFile(root / "none.ssf", "k"), EFOpenError);
  // A missing file raises the open error from both load and probe.
  EXPECT_THROW(CEncryptedTextFile::IsEncryptedFile(root / "none.ssf"), EFOpenError);
}

// A FIFO, a device or a folder that took the file's name (in a folder every
// user writes in) is refused at once with a clear error. The FIFO is held
// open by the test and already holds the start of a real file, so that a
// reader that opened it anyway would read that instead of waiting.
TEST_F(EncryptedFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string fifo = root / "pipe.ssf", folder = root / "folder.ssf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read-write open of a FIFO returns at once and keeps the pipe open, so data written into it
  // stays readable.
  const int peer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  const std::string start = testing_support::ReadFile(WriteWithHeaderSize(62, "text", "real.ssf"));
  ASSERT_EQ(write(peer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  std::filesystem::create_directory(folder);
  // /dev/zero stands for a device that never ends.
  for (const std::string& file : {fifo, folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    // Both the loader and the probe must give this same message.
    const std::string refused = "Cannot open file \"" + file + "\". Not a regular file";
    TOwned<CEncryptedTextFile> f(New<CEncryptedTextFile>());
    try {
      f->LoadFromFile(file, CApplicationKey::Get());
      ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), refused);
    }
    try {
      CEncryptedTextFile::IsEncryptedFile(file);
      ADD_FAILURE() << "read";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), refused);
    }
  }
  close(peer);
}

}  // namespace
}  // namespace fw7
