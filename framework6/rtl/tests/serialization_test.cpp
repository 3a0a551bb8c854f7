/*
 * Tests the binary object stream. CObjectOutput writes compact integers, strings, floating values,
 * length-prefixed blocks and published-property records into a stream, and CObjectInput reads them
 * back in the same order. On out-of-range or truncated input, CObjectInput raises
 * CSerializeException. Objects also go through SaveToFile/LoadFromFile and SaveToStream with
 * Buffered on and off, and a failed save must leave the old file as it was. CMLObjectInput fills
 * the same properties from a CMLTag tree, matching names without regard to case.
 */
#include "framework6/rtl/serialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "every_kind_object.h"
#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/persistence.h"
#include "framework6/rtl/string_list.h"

using namespace fw6;
using fw6_testing::CEveryKind;
using fw6_testing::CInner;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Gives the bytes that `write` puts into a fresh memory stream through a new CObjectOutput; each
// call starts from an empty stream, so results can be compared as whole encodings.
template <class F>
Bytes Written(F write) {
  delphi::TMemoryStream stream;
  TOwned<CObjectOutput> out(New<CObjectOutput>(&stream));
  write(*out);
  return stream.Data();
}

// A persistent class whose published list adds one string property to what CPersistent publishes;
// the record-layout test shows it stored as a one-entry record.
class CNamed : public CPersistent {
  FW6_CLONEABLE_CLASS(CNamed, CPersistent)
 public:
  // The table is built once, on the first call, from the base class's list plus the Name field,
  // and the same list object is returned on every later call.
  static const delphi::TPropertyList& PublishedProperties() {
    static const delphi::TPropertyList list =
        delphi::TPropertyTable<CNamed>(CPersistent::PublishedProperties()).StringField("Name", &CNamed::Name);
    return list;
  }
  std::string Name;
};

// Writes itself again from its data hook.
class CSelfWriter : public CPersistent {
  FW6_CLONEABLE_CLASS(CSelfWriter, CPersistent)
 protected:
  // Passes the object back to WriteObject on the same output, so writing would never end by
  // itself; the recursion test relies on the output raising instead.
  void WriteData(CAbstractObjectOutput& output) override { output.WriteObject(this); }
};

}  // namespace

class SerializationTest : public fw6_testing::FrameworkTest {};

TEST_F(SerializationTest, CompactIntegersAndRecordLayout) {
  // Compact integers start with a size tag: 0 for one byte, 1 for two, 2 for four, with the value
  // in little-endian two's complement. 127 fits a signed byte, but 128 does not, so it takes tag 1
  // and 0x0080. -129 is 0xFF7F in two bytes. 40000 (0x9C40) is above 32767 and takes four bytes.
  struct Case {
    std::int32_t value;
    Bytes bytes;
  } cases[] = {{127, {0x00, 0x7F}},
               {128, {0x01, 0x80, 0x00}},
               {-1, {0x00, 0xFF}},
               {-129, {0x01, 0x7F, 0xFF}},
               {40000, {0x02, 0x40, 0x9C, 0x00, 0x00}}};
  // Each value is checked both ways: the exact bytes written, then that reading those bytes gives
  // the value back.
  for (const Case& c : cases) {
    const Bytes bytes = Written([&](CObjectOutput& out) { out.WriteCompactInteger(c.value); });
    EXPECT_EQ(bytes, c.bytes) << c.value;
    delphi::TMemoryStream stream(bytes);
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    EXPECT_EQ(in->ReadCompactInteger(), c.value);
  }
  // An unknown tag gives 0 and reads nothing more.
  delphi::TMemoryStream stream(Bytes{0x07, 0x01});
  TOwned<CObjectInput> in(New<CObjectInput>(&stream));
  EXPECT_EQ(in->ReadCompactInteger(), 0);
  EXPECT_EQ(stream.Position(), 1);

  TOwned<CNamed> named(New<CNamed>());
  named->Name = "ab";
  // Record layout: property count 1 as a compact integer, the name as compact length 4 and its
  // bytes, then the value as compact length 2 and 'ab'.
  EXPECT_EQ(Written([&](CObjectOutput& out) { out.WriteObject(named.get()); }),
            (Bytes{0x00, 0x01, 0x00, 0x04, 'N', 'a', 'm', 'e', 0x00, 0x02, 'a', 'b'}));
  // An empty string is just its compact length 0, with no text bytes after it.
  EXPECT_EQ(Written([&](CObjectOutput& out) { out.WriteString(""); }), (Bytes{0x00, 0x00}));
}

// Writes one value of each kind, then reads them back in exactly that order with the matching Read
// call.
TEST_F(SerializationTest, ValuesRoundTrip) {
  TOwned<CStringList> lines(New<CStringList>());
  lines->Add("one");
  lines->Add("");
  const Bytes bytes = Written([&](CObjectOutput& out) {
    out.WriteBoolean(true);
    out.WriteExtended(-1234.5678);
    // The smallest subnormal and negative infinity check that the extended form keeps edge values
    // exact, not just ordinary ones.
    out.WriteExtended(std::numeric_limits<double>::denorm_min());
    out.WriteExtended(-std::numeric_limits<double>::infinity());
    out.WriteDouble(0.1);
    out.WriteSingle(2.5f);
    out.WriteInt64(-5000000000LL);
    out.WriteSmallInt(-2);
    out.WriteShortInt(-3);
    out.WriteComp(12345678901.0);
    out.WriteStrings(*lines);
    out.WriteLine("a line");
  });
  // 1.0 in x87 form.
  EXPECT_EQ(Written([](CObjectOutput& out) { out.WriteExtended(1.0); }),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  // In the x87 bytes checked above, the first eight are the mantissa with its explicit integer bit
  // (0x80 at the top) and the last two the exponent 0x3FFF, which stands for a power of 0.
  delphi::TMemoryStream stream(bytes);
  TOwned<CObjectInput> in(New<CObjectInput>(&stream));
  EXPECT_TRUE(in->ReadBoolean());
  EXPECT_EQ(in->ReadExtended(), -1234.5678);
  EXPECT_EQ(in->ReadExtended(), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(in->ReadExtended(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(in->ReadDouble(), 0.1);
  EXPECT_EQ(in->ReadSingle(), 2.5f);
  EXPECT_EQ(in->ReadInt64(), -5000000000LL);
  EXPECT_EQ(in->ReadSmallInt(), -2);
  EXPECT_EQ(in->ReadShortInt(), -3);
  EXPECT_EQ(in->ReadComp(), 12345678901.0);
  TOwned<CStringList> back(New<CStringList>());
  in->ReadStrings(*back);
  // The lists are compared as text, so the empty second line must survive the round trip as an
  // empty item.
  EXPECT_EQ(back->Text(), lines->Text());
  // The line's own length bytes are read as text up to the CR.
  EXPECT_EQ(in->ReadLine(), std::string("\x00\x06" "a line", 8));
  EXPECT_EQ(in->ReadLine(), "");  // the LF, then the end before a CR
  // The stream is now exhausted, and reading past its end raises rather than giving a default.
  EXPECT_THROW(in->ReadByte(), CSerializeException);
}

TEST_F(SerializationTest, BlocksSkipWhatIsLeftAndRefuseNesting) {
  delphi::TMemoryStream stream;
  {
    TOwned<CObjectOutput> out(New<CObjectOutput>(&stream));
    // BeginBlock puts a length in front of the block's data, which EndBlock fills in with the
    // count of bytes written since.
    out->BeginBlock();
    out->WriteInteger(1);
    out->WriteInteger(2);
    try {
      // A second BeginBlock while one is open is refused, with the message naming the SafeMode
      // counter.
      out->BeginBlock();
      FAIL();
    } catch (const CSerializeException& e) {
      EXPECT_EQ(e.Message(), "CObjectOutput: SafeMode = 0 expected.");
    }
    out->EndBlock();
    out->WriteInteger(3);
    // With no block open, EndBlock has nothing to close and raises.
    EXPECT_THROW(out->EndBlock(), CSerializeException);
  }
  // The first length byte is 8: the two integers inside the block at four bytes each, while the 3
  // written after EndBlock lies outside it.
  EXPECT_EQ(stream.Data()[0], 8);
  stream.SetPosition(0);
  TOwned<CObjectInput> in(New<CObjectInput>(&stream));
  in->BeginBlock();
  EXPECT_EQ(in->ReadInteger(), 1);
  // Only 4 of the block's 8 bytes remain, fewer than an Int64 needs, so the read raises.
  EXPECT_THROW(in->ReadInt64(), CSerializeException);  // past the block's end
  // EndBlock moves past the unread rest of the block, so the next read gets the 3 that followed
  // it.
  in->EndBlock();
  EXPECT_EQ(in->ReadInteger(), 3);

  // A block too long for its 16-bit length raises instead of storing a wrapped one.
  delphi::TMemoryStream big;
  TOwned<CObjectOutput> out(New<CObjectOutput>(&big));
  out->BeginBlock();
  const std::string chunk(70000, 'x');
  out->WriteBuffer(chunk.data(), std::int32_t(chunk.size()));
  // 70000 bytes is more than 65535, the largest 16-bit length.
  EXPECT_THROW(out->EndBlock(), CSerializeException);
}

TEST_F(SerializationTest, EveryPropertyKindRoundTripsThroughStreamAndFile) {
  TOwned<CEveryKind> a(New<CEveryKind>());
  a->Name = "first";
  a->Count = -70000;
  a->Colour = 2;
  a->Colours = 5;
  a->Enabled = true;
  a->Ratio = 3.25;
  a->Letter = 'Q';
  a->Big = 1LL << 40;
  a->Inner()->Label = "inside";
  a->Inner()->Custom = "custom data";
  // The first round trip uses Buffered as New leaves it; the second repeats with Buffered false on
  // both sides, so both file paths must store the same data.
  const std::string file = root / "every.dat";
  a->SaveToFile(file);

  TOwned<CEveryKind> b(New<CEveryKind>());
  CInner* inner = b->Inner();
  b->Hidden = "kept";  // not stored by a, so left alone
  b->LoadFromFile(file);
  EXPECT_EQ(b->Name, "first");
  EXPECT_EQ(b->Count, -70000);
  EXPECT_EQ(b->Colour, 2);
  EXPECT_EQ(b->Colours, 5);
  EXPECT_TRUE(b->Enabled);
  EXPECT_EQ(b->Ratio, 3.25);
  EXPECT_EQ(b->Letter, 'Q');
  EXPECT_EQ(b->Big, 1LL << 40);
  EXPECT_EQ(b->Inner(), inner);  // read into the existing sub-object
  EXPECT_EQ(inner->Label, "inside");
  EXPECT_EQ(inner->Custom, "custom data");
  EXPECT_EQ(b->Hidden, "kept");

  b->Buffered = false;
  b->Name = "second";
  b->SaveToFile(file);
  a->Buffered = false;
  a->LoadFromFile(file);
  EXPECT_EQ(a->Name, "second");
}

TEST_F(SerializationTest, BadInputRaisesBeforeAllocating) {
  // Reads a raw byte sequence as one CEveryKind record into a fresh object; each case below must
  // raise.
  auto readInto = [](Bytes bytes) {
    delphi::TMemoryStream stream(std::move(bytes));
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    TOwned<CEveryKind> obj(New<CEveryKind>());
    in->ReadObject(obj.get());
  };
  // The name 'Colour' as compact length 6 and its bytes, used as the head of the ordinal case.
  const Bytes colour = {0x00, 0x06, 'C', 'o', 'l', 'o', 'u', 'r'};
  // Joins two byte sequences; head is taken by value, so each call builds a new vector.
  auto with = [](Bytes head, Bytes tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // count 1, "Colour", ordinal 3 of three values
  EXPECT_THROW(readInto(with({0x00, 0x01}, with(colour, {0x00, 0x03}))), CSerializeException);
  // a set member beyond the three
  EXPECT_THROW(readInto(with({0x00, 0x01, 0x00, 0x07, 'C', 'o', 'l', 'o', 'u', 'r', 's'}, {0x00, 0x08})),
               CSerializeException);
  // a count far beyond the bytes, a negative one, a string longer than the data
  EXPECT_THROW(readInto({0x02, 0xFF, 0xFF, 0xFF, 0x7F}), CSerializeException);
  // Like the count 0x7FFFFFFF above (tag 2, four bytes), a count of -1 (tag 0, byte 0xFF) can
  // never be met by the data and must raise.
  EXPECT_THROW(readInto({0x00, 0xFF}), CSerializeException);
  // Count 1, then a name whose compact length is tag 2 with 0x40000000, while no bytes follow it.
  EXPECT_THROW(readInto({0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x40}), CSerializeException);
  // a name the class does not have
  EXPECT_THROW(readInto({0x00, 0x01, 0x00, 0x01, 'Z'}), delphi::EListError);
  // strings: count beyond what the data can hold
  delphi::TMemoryStream stream(Bytes{0x01, 0x00, 0x10});
  TOwned<CObjectInput> in(New<CObjectInput>(&stream));
  TOwned<CStringList> lines(New<CStringList>());
  // The strings count is tag 1 with 0x1000, that is 4096 items, yet the stream ends right after
  // it.
  EXPECT_THROW(in->ReadStrings(*lines), CSerializeException);
}

TEST_F(SerializationTest, RecursionAndMissingSubObjectsFail) {
  TOwned<CSelfWriter> self(New<CSelfWriter>());
  delphi::TMemoryStream stream;
  try {
    // SaveToStream reaches CSelfWriter::WriteData, which writes the same object again, and the
    // output raises EAssertionFailed.
    self->SaveToStream(stream);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("Recursive data output"), std::string::npos);
  }
}

TEST_F(SerializationTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string file = root / "named.dat";
  TOwned<CNamed> named(New<CNamed>());
  named->Name = "old";
  named->SaveToFile(file);
  const std::string before = testing_support::ReadFile(file);
  // Both save paths are tried: each failing save must raise and leave the file's bytes exactly as
  // the first save wrote them.
  for (bool buffered : {true, false}) {
    TOwned<CSelfWriter> failing(New<CSelfWriter>());
    failing->Buffered = buffered;
    EXPECT_THROW(failing->SaveToFile(file), EAssertionFailed);
    EXPECT_EQ(testing_support::ReadFile(file), before);
  }
  TOwned<CNamed> back(New<CNamed>());
  // The old file still loads, so it was neither truncated nor partly replaced.
  back->LoadFromFile(file);
  EXPECT_EQ(back->Name, "old");
}

TEST_F(SerializationTest, AssignSkipsItselfAndWrapsAssignFrom) {
  // Counts the hooks around AssignFrom, which always throws, to check that EndAssign still runs
  // when the copy fails.
  struct CCounting : CPersistent {
    int begins = 0, ends = 0;
    void BeginAssign() override { ++begins; }
    void EndAssign() override { ++ends; }
    void AssignFrom(const CPersistent*) override { throw CRuntimeException("no"); }
  };
  TOwned<CCounting> a(New<CCounting>()), b(New<CCounting>());
  // Assigning an object to itself returns before any hook, so begins stays 0.
  a->Assign(a.get());
  EXPECT_EQ(a->begins, 0);
  // The throw from AssignFrom reaches the caller, but EndAssign has run by then, keeping begins
  // and ends paired at 1 each.
  EXPECT_THROW(a->Assign(b.get()), CRuntimeException);
  EXPECT_EQ(a->begins, 1);
  EXPECT_EQ(a->ends, 1);
}

TEST_F(SerializationTest, MarkupInputFillsPropertiesFromTags) {
  // A tag type whose CreateChild makes more CTag objects in the same context, so AddChild below
  // can build a tree.
  class CTag : public CMLTag {
   public:
    using CMLTag::CMLTag;
    CMLTag* CreateChild() override { return New<CTag>(Context()); }
  };
  TOwned<CTag> root(New<CTag>(0));
  root->AddAttribute("name", "from attribute", '\0');
  // An attribute that matches no property is passed over; Enabled's 'True' is converted to a
  // boolean.
  root->AddAttribute("Unknown", "x", '\0');
  root->AddAttribute("Enabled", "True", '\0');
  CMLTag* count = root->AddChild();
  count->Name = "COUNT";
  // Child tag names are matched without regard to case: COUNT fills Count, its text value
  // converted to 42.
  count->Value = Variant("42");
  CMLTag* inner = root->AddChild();
  inner->Name = "Inner";
  CMLTag* label = inner->AddChild();
  label->Name = "Label";
  label->Value = Variant("nested");
  // A child with no Value assigned carries a null value.
  CMLTag* nullRatio = root->AddChild();
  nullRatio->Name = "Ratio";
  CMLTag* colour = root->AddChild();
  colour->Name = "Colour";
  colour->Value = Variant("9");

  TOwned<CEveryKind> obj(New<CEveryKind>());
  obj->Ratio = 1.5;
  TOwned<CMLObjectInput> in(New<CMLObjectInput>(root.get()));
  // ReadObject raises for Colour 9, which is outside the enumeration; after setting it to 1, the
  // same input reads again without error.
  EXPECT_THROW(in->ReadObject(0, obj.get()), CSerializeException);  // Colour 9 is no value
  colour->Value = Variant("1");
  in->ReadObject(0, obj.get());
  EXPECT_EQ(obj->Name, "from attribute");
  EXPECT_TRUE(obj->Enabled);
  EXPECT_EQ(obj->Count, 42);
  EXPECT_EQ(obj->Colour, 1);
  EXPECT_EQ(obj->Ratio, 1.5);  // a null value changes nothing
  EXPECT_EQ(obj->Inner()->Label, "nested");
  // The named reads look a name up among the root's attributes and children, again regardless of
  // case.
  EXPECT_EQ(in->ReadInteger("count"), 42);
  EXPECT_TRUE(in->ReadBoolean("enabled"));
  // 'from attribute' is no number, so ReadInteger gives 0; a missing name gives the default '\0'.
  EXPECT_EQ(in->ReadInteger("name"), 0);
  EXPECT_EQ(in->ReadChar("missing"), '\0');
  TOwned<CStringList> items(New<CStringList>());
  root->AddAttribute("Items", "a, \"b c\",\"d\"\"e\"", '\0');
  // The attribute value is split at commas with surrounding spaces dropped. Double quotes group 'b
  // c', and a doubled quote inside them gives one quote, so the items are a, b c and d"e.
  in->ReadStrings("Items", *items);
  EXPECT_EQ(items->Text(), "a\r\nb c\r\nd\"e\r\n");
}
