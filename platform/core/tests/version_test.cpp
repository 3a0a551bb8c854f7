/*
 * Tests the version-resource API on ELF files. The test library libshfolder.so carries a version
 * record, and GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA read it as they
 * would a Windows binary. Files without a record, and missing files, fail with the Windows error
 * codes. version_record::FindInElfImage is also run over cut-short copies of the library.
 */
#include "platform/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "testing/machine_root_fixture.h"

using namespace win;

TEST(Version, ABinaryWithARecordAnswersTheWindowsQueries) {
  std::string library = testing_support::BinPath("libshfolder.so");
  // Set to 1 first, so the check that it becomes 0 shows that the call writes it.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(library.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(library.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  DWORD translation = *static_cast<DWORD*>(value);
  char path[64];
  // The translation's low word, then its high word, each as four hex digits, name the string table
  // to look in.
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", LOWORD(translation), HIWORD(translation),
                "FileVersion");
  ASSERT_TRUE(VerQueryValueA(block.data(), path, &value, &length));
  EXPECT_STREQ(static_cast<char*>(value), "1.0.0.0");
  EXPECT_EQ(length, 8u);
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Major version 1 sits in the high word and minor 0 in the low word, matching the 1.0 of the
  // string.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\NoSuchName", &value, &length));
}

TEST(Version, FilesWithoutARecordHaveNone) {
  testing_support::TempMachineRoot root;
  std::string plain = testing_support::WriteFile(root / "plain.bin", "not an ELF file at all, just text");
  EXPECT_EQ(GetFileVersionInfoSizeA(plain.c_str(), nullptr), 0u);
  // A readable file that is not ELF has no resource, which differs from a missing file and its
  // ERROR_FILE_NOT_FOUND below.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(GetFileVersionInfoSizeA((root / "missing").c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Version, TruncatedElfImagesAreRefusedQuietly) {
  std::string image = testing_support::ReadFile(testing_support::BinPath("libshfolder.so"));
  ASSERT_FALSE(version_record::FindInElfImage(image).empty());
  // The lengths cover an empty image, one byte short of a 64-byte ELF header, half the file and
  // all but its last byte. The results are ignored; only that each call returns matters.
  for (size_t keep : {size_t(0), size_t(4), size_t(63), image.size() / 2, image.size() - 1})
    version_record::FindInElfImage(std::string_view(image).substr(0, keep));  // must not read outside
}
