/*
 * Tests CStringTokenizer splitting and its enumerator interface, CString's case-insensitive
 * comparison and hashing, static string helpers, and the text, name-value, sorting and duplicate
 * rules of CStringList and TStringList. Tokens drains a tokenizer into a vector so each splitting
 * rule can be checked against an expected list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/string_list.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/tokenizer.h"
#include "framework7/rtl/version.h"

namespace fw7 {
namespace {

std::vector<std::string> Tokens(const std::string& text, const std::string& delimiters, bool returnDelimiters = false) {
  TOwned<CStringTokenizer> t(New<CStringTokenizer>(text, delimiters, returnDelimiters));
  std::vector<std::string> tokens;
  while (t->HasMoreTokens()) tokens.push_back(t->NextToken());
  return tokens;
}

TEST(Tokenizer, SplitsAsTheTableSays) {
  using V = std::vector<std::string>;
  // Repeated identical delimiters collapse ("a,,b"), but two different ones in a row give an empty
  // token ("a,;b"). A leading or trailing delimiter yields an empty token, and empty text yields
  // none. returnDelimiters attaches the delimiter to the token before it, and "\r\n" splits as one
  // break.
  EXPECT_EQ(Tokens("a,b", ","), (V{"a", "b"}));
  EXPECT_EQ(Tokens("a,,b", ","), (V{"a", "b"}));
  EXPECT_EQ(Tokens("a,b,", ","), (V{"a", "b", ""}));
  EXPECT_EQ(Tokens(",a", ","), (V{"", "a"}));
  EXPECT_EQ(Tokens("", ","), V{});
  EXPECT_EQ(Tokens("a,;b", ",;"), (V{"a", "", "b"}));
  EXPECT_EQ(Tokens("1.2", ".", true), (V{"1.", "2"}));
  EXPECT_EQ(Tokens("x\r\ny", "\r\n"), (V{"x", "y"}));
  EXPECT_EQ(Tokens("l1\r\nl2;b", ";"), (V{"l1\r\nl2", "b"}));
}

TEST(Tokenizer, PastTheEndAndIteration) {
  TOwned<CStringTokenizer> t(New<CStringTokenizer>("a b", " "));
  EXPECT_EQ(t->NextToken(), "a");
  EXPECT_EQ(t->NextToken(), "b");
  try {
    // Reading past the last token throws CNoSuchElementException.
    t->NextToken();
    FAIL();
  } catch (const CNoSuchElementException& e) {
    EXPECT_EQ(e.Message(), "Element not found.");
  }
  // Reset restarts the enumeration. Once MoveNext returns false, Current holds empty text.
  t->Reset();
  ASSERT_TRUE(t->MoveNext());
  EXPECT_EQ(static_cast<CString*>(t->Current())->Text(), "a");
  ASSERT_TRUE(t->MoveNext());
  EXPECT_FALSE(t->MoveNext());
  EXPECT_EQ(static_cast<CString*>(t->Current())->Text(), "");
}

TEST(CStringObject, EqualsIgnoresCaseHashDoesNot) {
  TOwned<CString> a(New<CString>("abc")), b(New<CString>("ABC"));
  EXPECT_TRUE(a->Equals(b.get()));
  // Equals ignores case but HashCode does not, so "abc" and "ABC" hash differently.
  EXPECT_NE(a->HashCode(), b->HashCode());
  // With 31 as multiplier: (97*31 + 98)*31 + 99 = 96354.
  EXPECT_EQ(CString::HashCode("abc"), 96354);
  // 31-hash wraps in 32 bits; the result is its absolute value.
  EXPECT_GE(CString::HashCode(std::string(40, 'z')), 0);
  TOwned<CString> c(New<CString>("abd"));
  EXPECT_LT(a->CompareTo(c.get()), 0);
  // CompareTo also ignores case, so "ABC" equals "abc".
  EXPECT_EQ(b->CompareTo(a.get()), 0);
}

TEST(CStringObject, CompareToAnotherClassFailsTheAssertion) {
  TOwned<CString> s(New<CString>("x"));
  TOwned<CVersion> v(New<CVersion>());
  try {
    s->CompareTo(v.get());
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Could not compare object of type 'CString' to object of type 'CVersion'");
  }
}

TEST(StringRoutines, ClassRoutines) {
  // ExtractValue returns everything after the first '=', or empty text when there is none.
  EXPECT_EQ(CString::ExtractValue("a=b=c"), "b=c");
  EXPECT_EQ(CString::ExtractValue("abc"), "");
  // PosText is 1-based and ignores case; 0 means not found. SubString takes 1-based inclusive
  // bounds, so 2 to 4 of "hello" is "ell".
  EXPECT_EQ(CString::PosText("LO", "hello"), 4);
  EXPECT_EQ(CString::PosText("x", "hello"), 0);
  EXPECT_EQ(CString::SubString("hello", 2, 4), "ell");
  EXPECT_EQ(CString::CharCode(""), 0);
  // CRLF and a lone CR both become the replacement text. Unescaping restores CRLF.
  EXPECT_EQ(CString::EscapeLineBreaks("a\r\nb\rc", "|"), "a|b|c");
  EXPECT_EQ(CString::UnescapeLineBreaks("a|b", "|"), "a\r\nb");
  // The separator is added only when both sides are non-empty.
  EXPECT_EQ(JoinText("", ", ", "b"), "b");
  EXPECT_EQ(JoinText("a", ", ", ""), "a");
  EXPECT_EQ(JoinText("a", ", ", "b"), "a, b");
  EXPECT_EQ(FloatFormatMask(true, 2, "."), "0.00");
  EXPECT_EQ(StrToFloatDef("1.5", 0), 1.5);
  EXPECT_EQ(StrToFloatDef("1,5x", 7), 7);
}

TEST(StringList, LineBreakReplacementEscapesStoredLines) {
  TOwned<CStringList> list(New<CStringList>());
  // Stored lines keep their real line breaks, and Text shows each break as the replacement.
  list->SetLineBreakReplacement("\\n");
  list->Add("one\r\ntwo");
  EXPECT_EQ(list->Get(0), "one\r\ntwo");
  EXPECT_EQ(list->Text(), "one\\ntwo\r\n");
  // SetText reverses the escaping: "a\nb" becomes one line holding CRLF, so two lines result.
  list->SetText("a\\nb\r\nc");
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0), "a\r\nb");
  TOwned<CStringList> copy(New<CStringList>());
  copy->Assign(list.get());
  EXPECT_EQ(copy->LineBreakReplacement(), "\\n");
}

TEST(StringList, NamesValuesSortingAndDuplicates) {
  TStringList list;
  // LF and CRLF both split lines. Values and IndexOfName ignore case.
  list.SetText("b=2\nA=1\r\nc");
  EXPECT_EQ(list.Values("a"), "1");
  EXPECT_EQ(list.IndexOfName("B"), 0);
  // The line "c" has no '=', so SetValue appends "c=3" as a fourth line.
  list.SetValue("c", "3");
  EXPECT_EQ(list.Count(), 4);
  list.SetSorted(true);
  EXPECT_EQ(list.Get(0), "A=1");
  list.Add("A=1");
  // A sorted list ignores an exact duplicate by default. Under dupError, "a=1" counts as a
  // duplicate of "A=1" and raises, and Insert on a sorted list raises as well.
  EXPECT_EQ(list.Count(), 4);  // ignored duplicate
  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list.Add("a=1"), EListError);
  EXPECT_THROW(list.Insert(0, "z"), EListError);
}

}  // namespace
}  // namespace fw7
