/*
 * Tests a named parameter list, a bounded object stack, entity decoding with the markup context's
 * name rules, and a tag tree. CTestTag only overrides CreateChild, so every tag made by AddChild
 * is a CTestTag sharing its parent's context value.
 */
#include "framework6/rtl/lists.h"

#include <gtest/gtest.h>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/markup.h"
#include "framework6/rtl/strings.h"

using namespace fw6;

namespace {
class CTestTag : public CMLTag {
  DELPHI_CLASS(CTestTag, CMLTag)
 public:
  using CMLTag::CMLTag;
  // Passing Context() on is how the child in the tree test ends up with 7.
  CMLTag* CreateChild() override { return New<CTestTag>(Context()); }
};
}  // namespace

class ListsTest : public fw6_testing::FrameworkTest {};

TEST_F(ListsTest, ParametersCheckEveryIndex) {
  TOwned<CParameters> p(New<CParameters>());
  // The name lookup below ignores case, since "NAME" finds this entry.
  p->Add("Name", Variant("x"), 1);
  p->SetCount(2);
  // SetCount(2) adds a second entry with an unassigned value and kind 0.
  EXPECT_TRUE(p->Value(1).IsUnassigned());
  EXPECT_EQ(p->Kind(1), 0);
  EXPECT_EQ(delphi::VarToStr(p->ValueByName("NAME")), "x");
  try {
    p->ValueByName("missing");
    FAIL();
  } catch (const CIndexOutOfBoundsException& e) {
    // A failed name lookup surfaces as an index error for -1, so even a missing name goes through
    // the bounds check.
    EXPECT_EQ(e.Message(), "Index -1 is out of bounds [0..1]");
  }
  EXPECT_THROW(p->Kind(2), CIndexOutOfBoundsException);
  EXPECT_THROW(p->SetName(-1, "x"), CIndexOutOfBoundsException);
  p->Clear();
  EXPECT_EQ(p->Count(), 0);
}

// With capacity 2, the third push drops the bottom item "a". Two pops then empty the stack, and a
// third throws. A zero-capacity stack rejects the first push with an assertion.
TEST_F(ListsTest, BoundedStackDropsItsBottom) {
  TOwned<CString> a(New<CString>("a")), b(New<CString>("b")), c(New<CString>("c"));
  TOwned<CObjectStack> stack(New<CObjectStack>(2));
  stack->Push(a.get(), "a");
  stack->Push(b.get(), "b");
  stack->Push(c.get(), "c");
  EXPECT_EQ(stack->IndexOf(a.get()), -1);
  EXPECT_EQ(stack->Pop(), c.get());
  EXPECT_EQ(stack->Pop(), b.get());
  EXPECT_THROW(stack->Pop(), CStackEmptyException);
  TOwned<CObjectStack> none(New<CObjectStack>(0));
  EXPECT_THROW(none->Push(a.get(), "a"), EAssertionFailed);
}

TEST_F(ListsTest, EntitiesDecodeInOnePass) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&#65;&lt;b&gt; &amp; &quot;q&quot;&nbsp;&#61;", "A<b> & \"q\" ="},
      {"&amp;lt;", "&lt;"},                // one pass: the escaped reference stays escaped
      {"&#x41;&#65;&lt;", "&#x41;&#65;<"},  // a bad reference ends the references, not the names
      {"&#0;&#256;", "&#0;&#256;"},         // no NUL, no wrapped byte
      {"&#65", "&#65"},
  };
  // Streams each input along with a failure so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
  TOwned<CMLContext> context(New<CMLContext>());
  // AddPrefix puts back a "C", and CompareNames ignores case.
  EXPECT_EQ(context->RemovePrefix("XName"), "Name");  // one character cut, whatever it is
  EXPECT_EQ(context->AddPrefix("Name"), "CName");
  EXPECT_EQ(context->CompareNames("a", "A"), 0);
  context->DecodeEntitiesFlag = false;
  // With the flag off, Decode returns its input unchanged.
  EXPECT_EQ(context->Decode("&amp;"), "&amp;");
}

TEST_F(ListsTest, TagTreeOwnsItsChildren) {
  TOwned<CTestTag> root(New<CTestTag>(7));
  root->Name = "root";
  CMLTag* child = root->AddChild();
  child->Name = "Item";
  root->AddChild()->Name = "other";
  root->AddAttribute("a", "1", '"');
  root->AddAttribute("b", "2", '\0');
  // The '"' quote wraps the value, '\0' leaves it bare, and each attribute becomes a CRLF-ended
  // line.
  EXPECT_EQ(root->Attributes()->GetTextStr(), "a=\"1\"\r\nb=2\r\n");
  EXPECT_EQ(root->IndexOfChild("item", false), 0);
  // The second argument makes the name match case-sensitive, so "item" no longer finds "Item".
  EXPECT_EQ(root->IndexOfChild("item", true), -1);
  EXPECT_EQ(child->Context(), 7);
  root->Clear();
  EXPECT_EQ(root->ChildCount(), 0);
  // The root must be freed before Shutdown. The empty listing then shows that the children were
  // freed with their tree.
  root.reset();
  Shutdown();
  EXPECT_EQ(Log().find("Debug Reference Listing"), std::string::npos);
}
