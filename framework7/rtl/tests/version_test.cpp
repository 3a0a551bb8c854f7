/*
 * Tests CVersion's text form, its packed-integer forms and its part-by-part ordering. Also tests
 * how CFileVersionInfo reads a version record, both from a hand-built TVersionBlock and from the
 * test binary itself. V builds an owned four-part version whose trailing parts default to zero.
 */
#include <gtest/gtest.h>

#include "framework7/rtl/file_version_info.h"
#include "framework7/rtl/os_services.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/version.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

TOwned<CVersion> V(std::int16_t a, std::int16_t b, std::int16_t c = 0, std::int16_t d = 0) {
  return TOwned<CVersion>(New<CVersion>(a, b, c, d));
}

TEST(Version, SetTextKeepsMissingPartsAndZeroesNonNumbers) {
  auto v = V(1, 0, 3, 4);
  // "2.5" sets only major and minor, so build 3 and revision 4 stay.
  v->SetText("2.5");
  EXPECT_EQ(v->ToString(), "2.5.3.4");
  v->SetText("1.x.3");
  EXPECT_EQ(v->Minor(), 0);
  EXPECT_EQ(v->Build(), 3);
  // A fifth part and beyond are dropped.
  v->SetText("7.8.9.10.11");
  EXPECT_EQ(v->ToString(), "7.8.9.10");
  // With build and revision both zero, only two parts print. A zero build before a non-zero
  // revision is kept, as in 1.2.0.5.
  EXPECT_EQ(V(1, 0)->ToString(), "1.0");
  EXPECT_EQ(V(1, 2, 0, 5)->ToString(), "1.2.0.5");
}

TEST(Version, ComparesPartByPart) {
  EXPECT_LT(V(1, 2)->CompareTo(V(1, 10).get()), 0);
  EXPECT_EQ(V(1, 2, 3, 4)->CompareTo(V(1, 2, 3, 4).get()), 0);
  EXPECT_GT(V(1, 2, 3, 5)->CompareTo(V(1, 2, 3, 4).get()), 0);
  // Far apart: the order survives where a 32-bit difference would overflow.
  EXPECT_GT(V(32767, 0)->CompareTo(V(-32768, 0).get()), 0);
  EXPECT_TRUE(V(1, 2)->Equals(V(1, 2).get()));
}

TEST(Version, PackedFormsKeepBothHalves) {
  auto v = V(1, 0);
  // 65836 = 1 * 65536 + 300, so the high 16 bits give major 1 and the low 16 bits give minor 300.
  v->SetAsInteger(65836);
  EXPECT_EQ(v->Major(), 1);
  EXPECT_EQ(v->Minor(), 300);
  EXPECT_EQ(v->AsInteger(), 65836);
  // The same split for the second half: 0x0002 in the high half becomes the build and 0x0003 in
  // the low half becomes the revision.
  v->SetBuildAsInteger(0x00020003);
  EXPECT_EQ(v->Build(), 2);
  EXPECT_EQ(v->Revision(), 3);
}

TEST(Version, ComparingWithAStringFailsTheAssertion) {
  TOwned<CString> s(New<CString>("1.0"));
  EXPECT_THROW(V(1, 0)->CompareTo(s.get()), EAssertionFailed);
}

TEST(VersionInfo, FileWithoutTranslationTableStaysEmpty) {
  TOwned<CFileVersionInfo> none(New<CFileVersionInfo>("/no/such/file"));
  EXPECT_EQ(none->ProductName, "");
  EXPECT_EQ(none->FileVersion()->ToString(), "1.0");
  TVersionBlock block;
  // A string keyed under a translation path is not read while the block lists no translations.
  block.strings["040904E4\\ProductName"] = "Sparlo";
  TOwned<CFileVersionInfo> noTranslation(New<CFileVersionInfo>("x", block));
  EXPECT_EQ(noTranslation->ProductName, "");
}

TEST(VersionInfo, ReadsTheRecordOfARealBinary) {
  testing_support::TempMachineRoot root;
  TOwned<CFileVersionInfo> info(New<CFileVersionInfo>(OsServices().ModuleFileName()));
  // Reads the version record built into the running test executable.
  EXPECT_EQ(info->ProductName, "Tovik Sparlo");
  EXPECT_EQ(info->FileDescription, "Framework run-time tests");
  EXPECT_EQ(info->FileVersion()->ToString(), "2.1.0.7");
  EXPECT_EQ(info->InternalName, "fw7_rtl_tests");
}

TEST(VersionInfo, FillsFieldsFromTheFirstTranslation) {
  TVersionBlock block;
  // The string keys below start with this value's low half and then its high half: 040904E4.
  block.translations = {0x04E40409};
  block.strings["040904E4\\ProductName"] = "Sparlo";
  block.strings["040904E4\\FileVersion"] = "2.1.0.7";
  TOwned<CFileVersionInfo> info(New<CFileVersionInfo>("x", block));
  EXPECT_EQ(info->ProductName, "Sparlo");
  EXPECT_EQ(info->FileVersion()->ToString(), "2.1.0.7");
  // A version with no string in the block keeps the default 1.0.
  EXPECT_EQ(info->ProductVersion()->ToString(), "1.0");
  TOwned<CVersionInfo> copy(New<CVersionInfo>());
  // Assign copies the version fields from the file info into a plain CVersionInfo.
  copy->Assign(info.get());
  EXPECT_EQ(copy->FileVersion()->ToString(), "2.1.0.7");
}

}  // namespace
}  // namespace fw7
