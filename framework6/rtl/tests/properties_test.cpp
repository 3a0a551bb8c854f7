/*
 * Tests the INI-file store: typed reads that fall back to the default on unparsable text, comment
 * stripping, read-only mode, string lists written as a Count key plus numbered keys, and objects
 * written as their published properties. Each test works on its own settings.ini under the
 * fixture's root. The store is created before the test writes that file, and its reads still see
 * the written text.
 */
#include "framework6/rtl/properties.h"

#include <gtest/gtest.h>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/version.h"

using namespace fw6;

class PropertiesTest : public fw6_testing::FrameworkTest {
 protected:
  std::string File() const { return root / "settings.ini"; }
  // The same path as File(), built again for each test.
  TOwned<CIniFileProperties> store{New<CIniFileProperties>(root / "settings.ini")};
};

TEST_F(PropertiesTest, TypedValuesReadBackAndBadTextGivesTheDefault) {
  testing_support::WriteFile(File(),
                             "[S]\r\nNote=abc ; note\r\nEmpty=\r\nHex=0x1F\r\nDollar=$10\r\nBad=12abc\r\nFloat=x\r\n"
                             "Date=not a date\r\n");
  std::string value;
  store->ReadString("S", "Note", value);
  // With the default comment char, text from ';' onward and the space before it are dropped.
  EXPECT_EQ(value, "abc");
  // '\0' turns comment stripping off, so the whole line text is returned.
  store->SetCommentChar('\0');
  store->ReadString("S", "Note", value);
  EXPECT_EQ(value, "abc ; note");
  store->ReadString("S", "Empty", value, false, "dflt");
  EXPECT_EQ(value, "");
  // The fourth argument makes an empty value fall back to the default.
  store->ReadString("S", "Empty", value, true, "dflt");
  EXPECT_EQ(value, "dflt");
  // Both "0x" and "$" prefixes are read as hexadecimal: 0x1F is 31 and $10 is 16. Text with
  // trailing letters, such as 12abc, gives the default.
  EXPECT_EQ(store->ReadInteger("S", "Hex", 0), 31);
  EXPECT_EQ(store->ReadInteger("S", "Dollar", 0), 16);
  EXPECT_EQ(store->ReadInteger("S", "Bad", 7), 7);
  EXPECT_EQ(store->ReadFloat("S", "Float", 2.5), 2.5);
  EXPECT_EQ(store->ReadDate("S", "Date", 1.0), 1.0);

  store->WriteBool("T", "On", true);
  store->WriteFloat("T", "Ratio", 0.25);
  const TDateTime when = delphi::EncodeDateTime(2026, 12, 13, 14, 5, 6);
  store->WriteDateTime("T", "When", when);
  store->WriteDate("T", "Day", when);
  EXPECT_TRUE(store->ReadBool("T", "On", false));
  EXPECT_TRUE(store->ReadBool("T", "Missing", true));
  EXPECT_EQ(store->ReadFloat("T", "Ratio", 0), 0.25);
  EXPECT_NEAR(store->ReadDateTime("T", "When", 0), when, 1e-6);
  // WriteDate keeps only the date part, so the time reads back as midnight.
  EXPECT_EQ(store->ReadDate("T", "Day", 0), delphi::EncodeDateTime(2026, 12, 13, 0, 0, 0));
  // The true bool was written as "1", which is why ReadChar gives '1'.
  EXPECT_EQ(store->ReadChar("T", "On", 'x'), '1');

  store->SetReadOnly(true);
  // A read-only store ignores the write without throwing, and the old value stays.
  store->WriteString("T", "On", "0");
  EXPECT_TRUE(store->ReadBool("T", "On", false));
  store->SetReadOnly(false);
  EXPECT_THROW(store->WriteString("", "k", "v"), EAssertionFailed);
  // A value that spans lines is refused with CIOException.
  EXPECT_THROW(store->WriteString("T", "k", "two\r\nlines"), CIOException);
}

TEST_F(PropertiesTest, ListsReplaceTheirOldKeysAndCountIsClamped) {
  testing_support::WriteFile(File(),
                             "[L]\r\nCount=5\r\nString0=a\r\nString1=b\r\nString2=c\r\nString3=d\r\nString4=e\r\nOther=k\r\n");
  TStringList list;
  list.SetTextStr("x\r\ny\r\n");
  // The old String2 to String4 keys are removed, Count is rewritten and the unrelated Other key
  // survives, as the file text below shows.
  store->WriteStrings("L", list);
  EXPECT_EQ(testing_support::ReadFile(File()), "[L]\r\nCount=2\r\nOther=k\r\nString0=x\r\nString1=y\r\n");
  TStringList back;
  store->ReadStrings("L", back);
  EXPECT_EQ(back.GetTextStr(), "x\r\ny\r\n");

  testing_support::WriteFile(File(), "[L]\r\nCount=2000000000\r\nString0=only\r\n");
  store->ReadStrings("L", back);  // at once: no two thousand million reads
  // The huge Count is not read entry by entry, and the result is two lines: "only" and an empty
  // one.
  EXPECT_EQ(back.GetTextStr(), "only\r\n\r\n");
  store->ReadStrings("L", back, true);
  // With the third argument true, the two entries are added to the two already in back, giving 4.
  EXPECT_EQ(back.Count(), 4);
}

TEST_F(PropertiesTest, ObjectsWriteTheirPropertiesAndMissingKeysKeepValues) {
  TOwned<CVersionInfo> info(New<CVersionInfo>());
  TOwned<CLongVersion> version(New<CLongVersion>(2, 5, 1, 9));
  store->WriteObject("Version", version.get());
  // Each published property becomes a key, written in name order.
  EXPECT_EQ(testing_support::ReadFile(File()), "[Version]\r\nBuild=9\r\nMajor=2\r\nMinor=5\r\nRelease=1\r\n");
  store->DeleteKey("Version", "Minor");
  TOwned<CLongVersion> back(New<CLongVersion>(1, 7, 0, 0));
  store->ReadObject("Version", back.get());
  // The deleted Minor key leaves back's own 7, and the other parts come from the file.
  EXPECT_EQ(back->ToString(), "2.7.1.9");
  EXPECT_TRUE(store->SectionExists("Version"));
  store->EraseSection("Version");
  // Erasing the section also removes its keys.
  EXPECT_FALSE(store->ValueExists("Version", "Major"));
}
