/*
 * Tests reading objects from XML text with each of two parsers. The suite runs once with the XML
 * document parser available and once without it, so that the framework's own tokenizer is used.
 * ReadObjectFromXmlText fills a CEveryKind's published properties from the attributes and child
 * elements of a chosen element, matching names regardless of case. CXmlInput does the same reading
 * step by step, with a current tag that must be back at the root after a read. Malformed text
 * raises CXmlParseException and leaves the object unchanged.
 */
#include "framework6/rtl/xml_serialization.h"

#include <gtest/gtest.h>

#include <string>

#include "every_kind_object.h"
#include "framework6/rtl/xml_document_parser.h"
#include "fw6_test_support.h"

using namespace fw6;
using fw6_testing::CEveryKind;

namespace {

// The bool parameter selects whether the XML document parser may be used; false leaves the
// framework's own tokenizer.
class XmlInputTest : public fw6_testing::FrameworkTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    SetXmlDocumentAvailable(GetParam());
  }
  void TearDown() override {
    // Set back to true so later tests run with the document parser available.
    SetXmlDocumentAvailable(true);
    FrameworkTest::TearDown();
  }
};

TEST_P(XmlInputTest, RootFillsPublishedPropertiesAndNestedObjects) {
  TOwned<CEveryKind> obj(New<CEveryKind>());
  // An empty element name reads the root. Its attributes and child elements set properties
  // regardless of case, &amp; is decoded, and the unknown child is skipped. INNER fills the nested
  // object from its label attribute.
  ReadObjectFromXmlText(obj.get(), "",
                        "<?xml version=\"1.0\"?>\r\n"
                        "<Settings name=\"Alpha &amp; Co\" COUNT=\"7\">\r\n"
                        "  <enabled>true</enabled>\r\n"
                        "  <Unknown>skipped</Unknown>\r\n"
                        "  <INNER label=\"deep\"/>\r\n"
                        "</Settings>");
  EXPECT_EQ(obj->Name, "Alpha & Co");
  EXPECT_EQ(obj->Count, 7);
  EXPECT_TRUE(obj->Enabled);
  EXPECT_EQ(obj->Inner()->Label, "deep");
}

TEST_P(XmlInputTest, NamedChildFallsBackToTheFirstChild) {
  const std::string text = "<Root><Other Name=\"first\"/><Target Name=\"named\"/></Root>";
  struct Case {
    std::string name, expected;
  } cases[] = {{"TARGET", "named"}, {"Missing", "first"}, {"Root", "first"}};
  // A name is matched to a child of the root regardless of case; a name with no matching child,
  // even the root's own name, falls back to the first child.
  for (const Case& c : cases) {
    TOwned<CEveryKind> obj(New<CEveryKind>());
    ReadObjectFromXmlText(obj.get(), c.name, text);
    EXPECT_EQ(obj->Name, c.expected) << c.name;
  }
  TOwned<CEveryKind> untouched(New<CEveryKind>());
  untouched->Name = "kept";
  // When the root has no child at all, nothing is read and the object keeps its value.
  ReadObjectFromXmlText(untouched.get(), "Target", "<Root Name=\"root\"/>");
  EXPECT_EQ(untouched->Name, "kept");
}

TEST_P(XmlInputTest, DirectReadFindsTheElementNamedAfterTheClass) {
  TOwned<CStringList> lines(New<CStringList>());
  lines->SetText("<Doc><Other Name=\"no\"/><ceverykind Name=\"yes\"><Inner Label=\"in\"/></ceverykind></Doc>");
  TOwned<CXmlInput> input(New<CXmlInput>());
  input->Load(lines.get());
  TOwned<CEveryKind> obj(New<CEveryKind>());
  // ReadObject looks for the element named after the class, here ceverykind in lower case, and
  // reads its nested Inner too; the current tag is back at the root afterwards.
  input->ReadObject(0, obj.get());
  EXPECT_EQ(obj->Name, "yes");
  EXPECT_EQ(obj->Inner()->Label, "in");
  EXPECT_EQ(input->CurrentTag(), input->RootTag());

  lines->SetText("<Doc><Other Name=\"no\"/></Doc>");
  input->Load(lines.get());
  TOwned<CEveryKind> none(New<CEveryKind>());
  // With no element of the class's name, nothing is read and the current tag still ends at the
  // root.
  input->ReadObject(0, none.get());
  EXPECT_EQ(none->Name, "");
  EXPECT_EQ(input->CurrentTag(), input->RootTag());
  // EnterChild(0) makes the first child current and returns its name, and LeaveChild returns to
  // the root.
  EXPECT_EQ(input->EnterChild(0), "Other");
  EXPECT_EQ(input->ChildCount(), 0);
  input->LeaveChild();
  EXPECT_EQ(input->CurrentTag(), input->RootTag());
}

TEST_P(XmlInputTest, MalformedTextRaisesAndReadsNothing) {
  TOwned<CEveryKind> obj(New<CEveryKind>());
  obj->Name = "kept";
  try {
    // The end tag b does not match the start tag a, so parsing fails with either parser.
    ReadObjectFromXmlText(obj.get(), "", "<a Name=\"x\"></b>");
    FAIL() << "no error";
  } catch (const CXmlParseException& e) {
    // Only the framework's own tokenizer words a mismatch this way.
    const bool simple = e.Message().find("does not match the start tag") != std::string::npos;
    EXPECT_EQ(simple, !GetParam()) << e.Message();
  }
  // The object is unchanged because the error comes before any property is set.
  EXPECT_EQ(obj->Name, "kept");
}

// Runs each test with true and false, named Document and Simple after the parser in use.
INSTANTIATE_TEST_SUITE_P(Parsers, XmlInputTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Document") : std::string("Simple");
                         });

}  // namespace
