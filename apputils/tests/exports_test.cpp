/*
 * Tests the library's exports the way a caller outside the framework uses them: the exported
 * symbol set, MD5 digests, and the encrypted-file functions on a file the fixture writes with the
 * framework's own class and application key. LastError and Md5 wrap the buffer-based exports into
 * strings. The file tests check the two-call size rule, that each failure returns 0 with a message
 * instead of raising, and that FIFOs, folders and devices are refused with one exact message.
 */
#include "apputils/tarvo_app_utils.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "framework7/rtl/platform_rtl.h"
#include "testing/elf_exports.h"
#include "testing/machine_root_fixture.h"

namespace {

using testing_support::WriteFile;

std::string LastError() {
  char buffer[512];
  // One less than the buffer size, because GetLastErrorMessage writes maxLen characters plus a
  // zero.
  return GetLastErrorMessage(buffer, sizeof buffer - 1);
}

std::string Md5(const std::string& data) {
  char digest[33];
  HashMD5(digest, data.data(), static_cast<int>(data.size()));
  return digest;
}

TEST(AppUtilsLibrary, ExportsOnlyItsFunctions) {
  // The whole exported set is compared, so any extra visible symbol fails the test as well as a
  // missing one.
  EXPECT_EQ(testing_support::ExportedSymbols(testing_support::BinPath("libTarvoAppUtils.so")),
            (std::set<std::string>{"DecryptFile", "GetLastErrorMessage", "HashMD5", "IsEncryptedFile",
                                   "SuppressExceptions"}));
}

TEST(AppUtilsHash, Md5DigestsInUpperCaseHex) {
  EXPECT_EQ(Md5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  std::string mega(1 << 20, '\0');
  // A fixed byte pattern (i * 7 + 3) mod 256: for i = 0, 1, 2 that gives 3, 10, 17.
  for (size_t i = 0; i < mega.size(); ++i) mega[i] = static_cast<char>((i * 7 + 3) % 256);
  EXPECT_EQ(Md5(mega), "D8A469BB35FB5FAD7156842BA2242434");
  // Both calls below have invalid arguments, so the buffer must keep its old contents.
  char untouched[33] = "unchanged";
  HashMD5(untouched, nullptr, 5);
  HashMD5(untouched, "abc", -1);
  EXPECT_STREQ(untouched, "unchanged");
}

class AppUtilsFiles : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    encrypted = root / "Sparlo.ssf";
    fw7::TOwned<fw7::CEncryptedTextFile> file(fw7::New<fw7::CEncryptedTextFile>());
    file->Text = text;
    // Saved with the same application key that DecryptFile loads with, so the library can read it
    // back.
    file->SaveToFile(encrypted, fw7::CApplicationKey::Get());
  }
  const std::string text = "HomePageUrl=https://x.test/\r\nCopyRight=(C) X";
  std::string encrypted;
};

TEST_F(AppUtilsFiles, DecryptFileFollowsTheTwoCallRule) {
  EXPECT_EQ(IsEncryptedFile(encrypted.c_str()), -1);
  unsigned size = 0;
  ASSERT_EQ(DecryptFile(encrypted.c_str(), nullptr, &size), -1);
  EXPECT_EQ(size, text.size() + 1);
  std::vector<char> buffer(size, 'x');
  // One byte short: the text fits but its terminating zero does not.
  unsigned shortSize = size - 1;
  EXPECT_EQ(DecryptFile(encrypted.c_str(), buffer.data(), &shortSize), 0);
  EXPECT_EQ(LastError(), "Insufficient buffer");
  ASSERT_EQ(DecryptFile(encrypted.c_str(), buffer.data(), &size), -1);
  EXPECT_EQ(std::string(buffer.data()), text);
  // The successful call cleared the message left by the failure before it.
  EXPECT_EQ(LastError(), "");
  // A buffer given with size 0 is a size query too.
  unsigned zero = 0;
  EXPECT_EQ(DecryptFile(encrypted.c_str(), buffer.data(), &zero), -1);
  EXPECT_EQ(zero, text.size() + 1);
}

TEST_F(AppUtilsFiles, FailuresAnswerZeroWithAMessageAndNeverRaise) {
  const std::string plain = WriteFile(root / "plain.txt", "HomePageUrl=https://x.test/\r\n");
  const std::string missing = root / "missing.ssf";
  unsigned size = 0;
  struct Case {
    const char* file;
    unsigned* size;
  } cases[] = {{plain.c_str(), &size}, {missing.c_str(), &size}, {encrypted.c_str(), nullptr},
               {nullptr, &size}};
  for (const auto& c : cases) {
    EXPECT_EQ(DecryptFile(c.file, nullptr, c.size), 0) << (c.file ? c.file : "null");
    EXPECT_NE(LastError(), "") << (c.file ? c.file : "null");
  }
  // A readable file that is not encrypted is no error: 0 with an empty message, unlike the missing
  // file below, which gives 0 with a message.
  EXPECT_EQ(IsEncryptedFile(plain.c_str()), 0);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(IsEncryptedFile(missing.c_str()), 0);
  EXPECT_NE(LastError(), "");
  SuppressExceptions();
  EXPECT_EQ(DecryptFile(plain.c_str(), nullptr, &size), 0);
  char three[4];
  // maxLen 3 fills all four bytes of three: three characters and the zero.
  EXPECT_EQ(std::string(GetLastErrorMessage(three, 3)), LastError().substr(0, 3));
  // A null buffer is returned as it is, and nothing is written.
  EXPECT_EQ(GetLastErrorMessage(nullptr, 5), nullptr);
}

// A FIFO would wait for a writer for ever, a device or folder gives nothing
// to read: each is refused before it is opened.
TEST_F(AppUtilsFiles, WhatIsNoRegularFileIsRefusedUnopened) {
  const std::string fifo = root / "pipe.ssf", folder = root / "folder.ssf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  for (const std::string& file : {fifo, folder, std::string("/dev/null")}) {
    // Both exports must give exactly this message for each of the three paths.
    const std::string refused = "Cannot open file \"" + file + "\". Not a regular file";
    EXPECT_EQ(IsEncryptedFile(file.c_str()), 0) << file;
    EXPECT_EQ(LastError(), refused);
    unsigned size = 0;
    EXPECT_EQ(DecryptFile(file.c_str(), nullptr, &size), 0) << file;
    EXPECT_EQ(LastError(), refused);
  }
}

}  // namespace
