/*
 * Tests published-property metadata and INI-based persistence. CSampleFont declares one property
 * of each kind through a TPropertyTable chained onto CPersistent's list. Value-text conversion,
 * the ToString dump, the CObjectType view, and CIniFileProperties' WritePersistent and
 * ReadPersistent all walk that same list. Further tests cover INI comment stripping, defaults,
 * hexadecimal integers, the ReadOnly switch, write-bracket hooks, and IniDocument's own reading
 * and writing rules.
 */
#include <gtest/gtest.h>

#include "fwformats/ini_document.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/classes.h"
#include "delphi/colors.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/properties.h"
#include "framework7/rtl/string_list.h"
#include "framework7/rtl/type_info.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

// A font-like persistent with every kind of published property.
class CSampleFont : public CPersistent {
  FW7_CLASS(CSampleFont, CPersistent)

 public:
  // Set members map to bits in declaration order: fsBold is bit 0 and fsUnderline is bit 2, giving
  // 0b101.
  static const TTypeInfo& StyleType() {
    static const TTypeInfo t{TTypeKind::tkSet, "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return t;
  }
  static const TTypeInfo& PitchType() {
    static const TTypeInfo t{TTypeKind::tkEnumeration, "TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return t;
  }
  // Built once as a function-local static, extending CPersistent's list. The order here fixes the
  // indexes that CObjectType reports.
  static const TPropertyList& PublishedProperties() {
    using T = CSampleFont;
    static const TPropertyList list = TPropertyTable<T>(CPersistent::PublishedProperties())
                                          .StringField("Name", &T::Name)
                                          .Integer("Size", &T::GetSize, &T::SetSize)
                                          .Color("Color", &T::GetColor, &T::SetColor)
                                          .Ordinal("Style", StyleType(), &T::GetStyle, &T::SetStyle)
                                          .Ordinal("Pitch", PitchType(), &T::GetPitch, &T::SetPitch)
                                          .Boolean("Bold", &T::GetBold, &T::SetBold)
                                          .Float("Scale", &T::GetScale, &T::SetScale)
                                          .Integer("Height", &T::GetSize)  // read only
                                          .Object("Lines", &T::GetLines)
                                          .Object("Next", &T::GetNext);
    return list;
  }
  // Each font owns a string list from construction, while next_ stays null until MakeNext.
  CSampleFont() : lines_(New<CStringList>()) {}

  std::string Name = "Arial";
  int GetSize() const { return size_; }
  void SetSize(int v) { size_ = v; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  std::uint32_t GetStyle() const { return style_; }
  void SetStyle(std::uint32_t s) { style_ = s; }
  int GetPitch() const { return pitch_; }
  void SetPitch(int p) { pitch_ = p; }
  bool GetBold() const { return bold_; }
  void SetBold(bool b) { bold_ = b; }
  double GetScale() const { return scale_; }
  void SetScale(double s) { scale_ = s; }
  CStringList* GetLines() const { return lines_.get(); }
  CSampleFont* GetNext() const { return next_.get(); }
  // Replaces any previous Next with a fresh font that has default values.
  void MakeNext() { next_.reset(New<CSampleFont>()); }

 private:
  int size_ = 10;
  TColor color_ = clBlack;
  std::uint32_t style_ = 0;
  int pitch_ = 0;
  bool bold_ = false;
  double scale_ = 1.5;
  TOwned<CStringList> lines_;
  TOwned<CSampleFont> next_;
};

// Linear search by name that returns nullptr when absent; GetPropValueText turns nullptr into
// empty text.
const TPropInfo* Prop(const char* name) {
  for (const TPropInfo& p : CSampleFont::PublishedProperties().items)
    if (p.name == name) return &p;
  return nullptr;
}

TEST(TypeInfo, ValueTextsByKind) {
  TOwned<CSampleFont> f(New<CSampleFont>());
  // Set text is split on commas with spaces trimmed, and unknown names such as "nothing" are
  // skipped.
  SetPropValueText(*f, Prop("Style"), " fsBold , fsUnderline,nothing");
  EXPECT_EQ(f->GetStyle(), 0b101u);
  EXPECT_EQ(GetPropValueText(*f, Prop("Style")), "fsBold, fsUnderline");
  f->SetColor(clRed);
  // A color with a name prints as that name; any other prints as '$' followed by eight hexadecimal
  // digits.
  EXPECT_EQ(GetPropValueText(*f, Prop("Color")), "clRed");
  f->SetColor(0x123456);
  SetPropValueText(*f, Prop("Color"), "clRed");
  EXPECT_EQ(f->GetColor(), clRed);
  SetPropValueText(*f, Prop("Color"), "$00123456");
  EXPECT_EQ(f->GetColor(), 0x123456);
  EXPECT_EQ(GetPropValueText(*f, Prop("Color")), "$00123456");
  SetPropValueText(*f, Prop("Bold"), "TRUE");
  EXPECT_TRUE(f->GetBold());
  SetPropValueText(*f, Prop("Bold"), "yes");
  // "TRUE" sets the flag, but "yes" is not accepted as true and clears it.
  EXPECT_FALSE(f->GetBold());
  SetPropValueText(*f, Prop("Pitch"), "fpFixed");
  EXPECT_EQ(GetPropValueText(*f, Prop("Pitch")), "fpFixed");
  SetPropValueText(*f, Prop("Pitch"), "fpNone");
  // An unknown enumeration name stores 0, and unparsable integer text below also stores 0.
  EXPECT_EQ(f->GetPitch(), 0);
  SetPropValueText(*f, Prop("Size"), "x");
  EXPECT_EQ(f->GetSize(), 0);
  SetPropValueText(*f, Prop("Height"), "99");  // read only: ignored
  EXPECT_EQ(f->GetSize(), 0);
  EXPECT_EQ(GetPropValueText(*f, nullptr), "");
  TOwned<CObjectType> type(New<CObjectType>(&CSampleFont::ClassType()));
  // The ten properties are indexed in declaration order: index 3 is Style (a set) and index 8 is
  // Lines (an object).
  EXPECT_EQ(type->Count(), 10);
  EXPECT_EQ(type->Items(3)->Kind(), TPropertyKind::Set);
  EXPECT_STREQ(PropertyKindName(type->Items(8)->Kind()), "Object");
}

TEST(TypeInfo, DumpShowsNilObjectsOneStepDeeper) {
  TOwned<CSampleFont> f(New<CSampleFont>());
  f->GetLines()->Add("l1");
  const std::string dump = f->ToString();
  // The dump starts with the class name, then one "name = value" line per property, indented four
  // spaces.
  EXPECT_EQ(dump.rfind("CSampleFont\r\n    Name = Arial\r\n    Size = 10\r\n", 0), 0u);
  EXPECT_NE(dump.find("\r\n    Lines = l1\r\n\r\n"), std::string::npos);
  // A string-list property prints its text followed by a blank line. A nil object prints "Next:
  // nil", while a present one nests its own properties four spaces deeper.
  EXPECT_NE(dump.find("\r\n    Next: nil\r\n"), std::string::npos);
  f->MakeNext();
  EXPECT_NE(f->ToString().find("\r\n    Next: CSampleFont\r\n        Name = Arial\r\n"), std::string::npos);
}

class PropertiesTest : public testing_support::MachineRootTest {
 protected:
  std::string file = root / "settings.ini";
};

TEST_F(PropertiesTest, CommentsDefaultsAndHexadecimal) {
  // Value v carries a trailing comment, c holds only a comment, h is hexadecimal, and p is a "0x"
  // prefix with no digits.
  testing_support::WriteFile(file, "[S]\nv=12 ; note\nc=;only comment\nh=0x1F\np=0x\n");
  TOwned<CIniFileProperties> p(New<CIniFileProperties>(file));
  std::string v;
  // ReadString cuts the value at the comment character and trims it. KeepComment returns the raw
  // text.
  p->ReadString("S", "v", v);
  EXPECT_EQ(v, "12");
  p->ReadStringEx("S", "v", v, CProperties::KeepComment);
  EXPECT_EQ(v, "12 ; note");
  // DefaultIfEmpty substitutes the default when nothing is left after the comment is cut.
  p->ReadStringEx("S", "c", v, CProperties::DefaultIfEmpty, "dflt");
  EXPECT_EQ(v, "dflt");
  p->ReadString("S", "missing", v, "d");
  EXPECT_EQ(v, "d");
  // "0x1F" reads as 31. "0x" alone falls back to the default 7, and "12 ; note" gives 12 once the
  // comment is cut.
  EXPECT_EQ(p->ReadInteger("S", "h", 7), 31);
  EXPECT_EQ(p->ReadInteger("S", "p", 7), 7);
  EXPECT_EQ(p->ReadInteger("S", "v", 7), 12);
  // A null comment character turns comment stripping off.
  p->CommentChar = '\0';
  p->ReadString("S", "v", v);
  EXPECT_EQ(v, "12 ; note");
  // An empty section name trips an assertion.
  EXPECT_THROW(p->ReadString("", "v", v), EAssertionFailed);
}

TEST_F(PropertiesTest, ReadOnlyStoreLeavesTheFileAlone) {
  testing_support::WriteFile(file, "[S]\r\nk=1\r\n");
  TOwned<CIniFileProperties> p(New<CIniFileProperties>(file));
  p->ReadOnly = true;
  // With ReadOnly set, writes are dropped and the file keeps its exact bytes.
  p->WriteString("S", "k", "2");
  p->WriteInteger("S", "n", 5);
  EXPECT_EQ(testing_support::ReadFile(file), "[S]\r\nk=1\r\n");
  p->ReadOnly = false;
  p->WriteInteger("S", "n", 5);
  // Section and key lookups ignore case. The new key is appended to the existing section with a
  // CRLF ending.
  EXPECT_TRUE(p->ValueExists("s", "N"));
  EXPECT_EQ(testing_support::ReadFile(file), "[S]\r\nk=1\r\nn=5\r\n");
}

TEST_F(PropertiesTest, PersistentRoundTripRestoresEveryStoredProperty) {
  TOwned<CSampleFont> f(New<CSampleFont>());
  f->Name = "Courier";
  f->SetSize(14);
  f->SetColor(clBlue);
  f->SetStyle(0b11);
  f->SetPitch(2);
  f->SetBold(true);
  f->SetScale(0.25);
  f->MakeNext();
  f->GetNext()->SetSize(8);
  TOwned<CIniFileProperties> p(New<CIniFileProperties>(file));
  // Properties go to section "Font", and the nested Next object goes to its own section
  // "Font.Next".
  p->WritePersistent("Font", f.get());
  TOwned<CSampleFont> back(New<CSampleFont>());
  // GetNext returns null until MakeNext runs, so back needs a Next for the nested size check
  // below.
  back->MakeNext();
  p->ReadPersistent("Font", back.get());
  EXPECT_EQ(back->Name, "Courier");
  EXPECT_EQ(back->GetSize(), 14);
  EXPECT_EQ(back->GetColor(), clBlue);
  EXPECT_EQ(back->GetStyle(), 0b11u);
  EXPECT_EQ(back->GetPitch(), 2);
  EXPECT_TRUE(back->GetBold());
  EXPECT_EQ(back->GetScale(), 0.25);
  EXPECT_EQ(back->GetNext()->GetSize(), 8);
  EXPECT_TRUE(p->SectionExists("Font.Next"));
}

// One WritePersistent call brackets all its writes with a single BeginWrite and EndWrite, though
// it stores many values.
TEST_F(PropertiesTest, BracketsNestAndCallTheHooksOnce) {
  class CCounting : public CIniFileProperties {
   public:
    using CIniFileProperties::CIniFileProperties;
    int begins = 0, ends = 0;

   protected:
    void BeginWrite() override { ++begins; }
    void EndWrite() override { ++ends; }
  };
  TOwned<CCounting> p(New<CCounting>(file));
  TOwned<CSampleFont> f(New<CSampleFont>());
  p->WritePersistent("F", f.get());
  EXPECT_EQ(p->begins, 1);
  EXPECT_EQ(p->ends, 1);
}

TEST(IniDocument, WindowsReadingRules) {
  // The text holds a comment, a section name padded with spaces, a padded quoted value, a second
  // key differing only in case, a later section whose name differs only in case, and a line
  // without '='.
  auto doc = fwformats::IniDocument::Parse(
      "; comment\n[ Main ]\n  Key = \"quoted value\" \nkey=second\n[main]\nOther=x\n[Empty]\nnovalue\n");
  std::string v;
  // Section and key match ignoring case and padding, and the surrounding quotes are removed from
  // the value.
  ASSERT_TRUE(doc.ReadString("MAIN", "KEY", v));
  EXPECT_EQ(v, "quoted value");
  EXPECT_FALSE(doc.ReadString("Main", "Other", v));  // the first section of a name wins
  EXPECT_TRUE(doc.ValueExists("Empty", "novalue"));
  // Writing replaces the first matching key in place as "Key=new", without padding or quotes. An
  // unknown section is appended at the end. ToText ends every line with CRLF and keeps comments.
  doc.WriteString("Main", "key", "new");
  doc.WriteString("Added", "a", "1");
  doc.DeleteKey("Empty", "novalue");
  EXPECT_EQ(doc.ToText(), "; comment\r\n[ Main ]\r\nKey=new\r\nkey=second\r\n[main]\r\nOther=x\r\n[Empty]\r\n[Added]\r\na=1\r\n");
  // Line breaks in a value, ']' in a section name, and '=' in a key are refused with FormatError.
  EXPECT_THROW(doc.WriteString("S", "k", "line\nbreak"), fwformats::FormatError);
  EXPECT_THROW(doc.WriteString("S]", "k", "v"), fwformats::FormatError);
  EXPECT_THROW(doc.WriteString("S", "k=x", "v"), fwformats::FormatError);
  doc.EraseSection("MAIN");  // every section of that name
  // ReadSections lists the remaining section names in file order.
  EXPECT_EQ(doc.ReadSections(), (std::vector<std::string>{"Empty", "Added"}));
}

}  // namespace
}  // namespace fw7
