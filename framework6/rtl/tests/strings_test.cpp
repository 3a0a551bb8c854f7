/*
 * Tests the string helpers: the CStringTokenizer, CString's comparison, search and text routines,
 * and CStringList with an escaped line break. It also covers the sorting and binary search
 * helpers, argument guards, the reproducible random source and command-line switch parsing. Each
 * test works on literal input and checks exact results, including empty and boundary cases. The
 * tokenizer is driven both through NextToken and through the IEnumeration it supports, which share
 * one position.
 */
#include "framework6/rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw6_test_support.h"
#include "delphi/platform_exceptions.h"
#include "framework6/rtl/command_line.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/reproducible_random.h"
#include "framework6/rtl/search_strings.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/sys_utils.h"
#include "framework6/rtl/tokenizer.h"

using namespace fw6;

namespace {

// Collects every token in order, so one vector shows how runs, trailing delimiters and the keep
// flag split the text.
std::vector<std::string> Tokens(const std::string& text, bool keep, const std::string& delimiters) {
  TOwned<CStringTokenizer> t(New<CStringTokenizer>(text, keep, delimiters));
  std::vector<std::string> out;
  while (t->HasMoreTokens()) out.push_back(t->NextToken());
  return out;
}

}  // namespace

class StringsTest : public fw6_testing::FrameworkTest {};

TEST_F(StringsTest, TokenizerCountsARunOfOneDelimiterOnce) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Tokens("a,,b", false, ","), (V{"a", "b"}));
  // A trailing delimiter still yields one final empty token.
  EXPECT_EQ(Tokens("a,", false, ","), (V{"a", ""}));
  // With the keep flag true, the delimiter run stays at the end of its token, but only once.
  EXPECT_EQ(Tokens("a,,b", true, ","), (V{"a,", "b"}));
  EXPECT_EQ(Tokens("a;b\r\nc|d", false, ";|"), (V{"a", "b\r\nc", "d"}));  // a line break inside a token survives
  // Both characters of the set are delimiters, and the CR LF CR LF run between x and y makes no
  // empty tokens.
  EXPECT_EQ(Tokens("x\r\n\r\ny", false, "\r\n"), (V{"x", "y"}));
  // Empty text has no tokens at all, not one empty token.
  EXPECT_EQ(Tokens("", false, ","), V{});

  TOwned<CStringTokenizer> t(New<CStringTokenizer>("a.b", false, "."));
  auto e = Supports<IEnumeration>(t.get());
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->MoveNext());
  EXPECT_EQ(e->Current()->Text(), "a");
  EXPECT_TRUE(e->MoveNext());
  EXPECT_FALSE(e->MoveNext());
  // After the last MoveNext returns false, Current is an empty string.
  EXPECT_EQ(e->Current()->Text(), "");
  // NextToken shares the enumeration's position, has nothing left and raises.
  EXPECT_THROW(t->NextToken(), CNoSuchElementException);
  // Reset rewinds the tokenizer itself, so NextToken starts from the first token again.
  e->Reset();
  EXPECT_EQ(t->NextToken(), "a");
}

TEST_F(StringsTest, CompareKindsOrderNumbersWithoutOverflow) {
  // Kind 3 compares as integers, so 2 comes before 10; kind 0 compares as text, where '2' is after
  // '1'.
  EXPECT_LT(CString::CompareByKind("2", "10", false, 3), 0);
  EXPECT_GT(CString::CompareByKind("2", "10", false, 0), 0);
  EXPECT_GT(CString::CompareByKind("x", "2147483647", false, 3), -1);  // no number counts as the largest
  // The full 32-bit range orders correctly: the smallest value is before the largest.
  EXPECT_LT(CString::CompareByKind("-2147483648", "2147483647", false, 3), 0);
  EXPECT_GT(CString::CompareByKind("1e300", "-1e300", false, 4), 0);  // beyond 32 bits: the sign
  EXPECT_EQ(CString::CompareByKind("2.6", "1", false, 4), 2);           // the rounded difference
  // Under kind 4 too, text that is no number sorts after any number.
  EXPECT_GT(CString::CompareByKind("abc", "1e300", false, 4), 0);
  // Kind 1 finds a=1 and A=2 equal; kind 2 does not and puts a=1 first.
  EXPECT_EQ(CString::CompareByKind("a=1", "A=2", false, 1), 0);
  EXPECT_LT(CString::CompareByKind("a=1", "A=2", false, 2), 0);
}

TEST_F(StringsTest, TextRoutines) {
  // Empty text hashes to 0 and one character to its code, 97 for a; 64 bytes of 0xFF still give a
  // non-negative hash.
  EXPECT_EQ(CString::HashCode(""), 0);
  EXPECT_EQ(CString::HashCode("a"), 97);
  EXPECT_GE(CString::HashCode(std::string(64, '\xFF')), 0);
  // Positions are 1-based with 0 for not found; PosText ignores case, finding LO at 4 in hello.
  EXPECT_EQ(CString::PosText("LO", "hello"), 4);
  // PosFrom starts searching at the given position: from 3 it finds the l there, from 5 there is
  // none.
  EXPECT_EQ(CString::PosFrom(3, "l", "hello"), 3);
  EXPECT_EQ(CString::PosFrom(5, "l", "hello"), 0);
  // Gives the 0-based index of the first list entry found in the text, here ELL in hello, without
  // regard to case.
  EXPECT_EQ(CString::FirstIndexContaining({"x", "ELL"}, "hello"), 1);
  // The name ends at the first '=', and the value is everything after it; text with no '=' gives
  // an empty value.
  EXPECT_EQ(CString::NamePart("a=b=c"), "a");
  EXPECT_EQ(CString::ValuePart("a=b=c"), "b=c");
  EXPECT_EQ(CString::ValuePart("abc"), "");
  // CopyRange takes positions 2 to 4 inclusive, Between the positions strictly between 1 and 5;
  // both give ell.
  EXPECT_EQ(CString::CopyRange("hello", 2, 4), "ell");
  EXPECT_EQ(CString::Between("hello", 1, 5), "ell");
  // Each of LF, CR LF and a lone CR becomes CR LF; EncodeLineBreaks replaces each such break with
  // the given text.
  EXPECT_EQ(CString::NormalizeLineBreaks("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(CString::EncodeLineBreaks("a\r\nb\rc", "|"), "a|b|c");
  // No separator is added when either side is empty.
  EXPECT_EQ(CString::AppendWithSeparator("", ", ", "x"), "x");
  EXPECT_EQ(CString::AppendWithSeparator("a", ", ", ""), "a");
  // With true, a side already present is not doubled: the leading quote stays single and only the
  // closing one is added.
  EXPECT_EQ(CString::Enclose("\"x", "\"", "\"", true), "\"x\"");
  // The byte 0xE4 is dropped along with the dash and the space.
  EXPECT_EQ(CString::KeepLettersAndDigits("a-1 \xE4Z"), "a1Z");
  // Any mix of the given characters is trimmed from the right end.
  EXPECT_EQ(CString::TrimRightChars("abc..;", ".;"), "abc");
  EXPECT_EQ(CString::FirstChar(""), '\0');
  // IsFloat needs the whole text to be a number, so a trailing x fails it.
  EXPECT_TRUE(CString::IsFloat("1.5"));
  EXPECT_FALSE(CString::IsFloat("1.5x"));
  TStringList names;
  names.SetTextStr(" a =1\r\nb\r\n");
  // TrimNames trims the spaces around the name in a name=value line: ' a =1' becomes 'a=1'.
  CString::TrimNames(names);
  EXPECT_EQ(names.Get(0), "a=1");
}

TEST_F(StringsTest, StringObjectsCompareAndCloneIgnoringCase) {
  TOwned<CString> a(New<CString>("Text")), b(New<CString>("TEXT"));
  auto ia = Supports<IObject>(a.get());
  auto ib = Supports<IObject>(b.get());
  // Equals and CompareTo ignore case, so Text and TEXT are equal and compare as 0.
  EXPECT_TRUE(ia->Equals(ib.Get()));
  EXPECT_EQ(Supports<IComparable>(a.get())->CompareTo(ib.Get()), 0);
  // The clone keeps the original's own spelling, Text.
  TOwned<TObject> copy(Supports<ICloneable>(a.get())->Clone());
  EXPECT_EQ(dynamic_cast<CString*>(copy.get())->Text(), "Text");
  // The object's hash is the same as CString::HashCode of its text.
  EXPECT_EQ(ia->HashCode(), CString::HashCode("Text"));
  EXPECT_EQ(DisplayText(nullptr), "null");
}

TEST_F(StringsTest, EscapingListKeepsOneItemPerLine) {
  TOwned<CStringList> list(New<CStringList>());
  // With an escape set, an item may hold a line break in memory, while the text form writes it as
  // that escape.
  list->LineBreakEscape = "|";
  list->Add("one\r\ntwo");
  EXPECT_EQ(list->Get(0), "one\r\ntwo");
  EXPECT_EQ(list->GetTextStr(), "one|two\r\n");
  // When lines are name=value pairs, a line without '=' is joined to the item before it with a
  // line break, giving two items from three lines.
  list->SetTextStr("a=1\r\nx\r\nb=2\r\n");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0), "a=1\r\nx");
  EXPECT_EQ(list->Get(1), "b=2");
  TOwned<CStringList> copy(New<CStringList>());
  // Assign copies the escape setting along with the items.
  copy->Assign(list.get());
  EXPECT_EQ(copy->LineBreakEscape, "|");
  EXPECT_EQ(copy->Get(0), "a=1\r\nx");
  list->SetTextStr("p\r\nq");  // no "=": plain lines
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(StringsTest, SortingAndSearching) {
  std::vector<int> v = {5, 3, 9, 1, 5, 7, 2, 8, 0, 6, 4};
  // QuickSort works on an inclusive index range through two callbacks: one swaps two positions,
  // the other returns a negative, zero or positive difference.
  CSorting::QuickSort(0, int(v.size()) - 1, [&](int a, int b) { std::swap(v[std::size_t(a)], v[std::size_t(b)]); },
                      [&](int a, int b) { return v[std::size_t(a)] - v[std::size_t(b)]; });
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  // A sorted run of equal keys: the depth stays small, the result sorted.
  std::vector<int> big(20000, 1);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = int(i % 3);
  CSorting::QuickSort(0, int(big.size()) - 1, [&](int a, int b) { std::swap(big[std::size_t(a)], big[std::size_t(b)]); },
                      [&](int a, int b) { return big[std::size_t(a)] - big[std::size_t(b)]; });
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));

  const std::vector<int> sorted = {1, 3, 3, 3, 7};
  int index = -1;
  auto at = [&](int key) { return [&, key](int i) { return sorted[std::size_t(i)] - key; }; };
  // The vector holds 3 at indexes 1 to 3; with the third argument true, the reported match is 1,
  // the first of them.
  EXPECT_TRUE(CSearching::BinarySearch(0, 4, true, at(3), index));
  EXPECT_EQ(index, 1);
  // A missing key returns false and sets index to where it would go: 5 belongs before 7, at 4.
  EXPECT_FALSE(CSearching::BinarySearch(0, 4, false, at(5), index));
  EXPECT_EQ(index, 4);
  // An empty range, 0 to -1, finds nothing and gives index 0.
  EXPECT_FALSE(CSearching::BinarySearch(0, -1, false, at(5), index));
  EXPECT_EQ(index, 0);

  TStringList list;
  list.SetTextStr("2\r\n10\r\n33\r\n");
  // skWholeNumber matches 10 as a number at index 1; in an empty list the search fails with index
  // 0.
  EXPECT_TRUE(CSearchStrings::Search("10", &list, nullptr, false, false, skWholeNumber, index));
  EXPECT_EQ(index, 1);
  TStringList empty;
  EXPECT_FALSE(CSearchStrings::Search("x", &empty, nullptr, false, false, skText, index));
  EXPECT_EQ(index, 0);
}

TEST_F(StringsTest, GuardsAndRandom) {
  EXPECT_THROW(CheckNull(nullptr), CNullPointerException);
  try {
    // CheckIndex raises when the index is outside the inclusive bounds, here 5 against 0..3.
    CheckIndex(5, 0, 3);
    FAIL();
  } catch (const CIndexOutOfBoundsException& e) {
    EXPECT_EQ(e.Message(), "Index 5 is out of bounds [0..3]");
  }
  // With -1 the number is left out of the bracket; ErrorText adds it as Error(5).
  EXPECT_EQ(KindText("Error", -1, "t"), "[Error] t");
  EXPECT_EQ(ErrorText("t", 5), "[Error(5)] t");
  EXPECT_EQ(WarningText("t"), "[Warning] t");
  // The same seed gives the same sequence from two separate generators.
  TOwned<CReproducibleRandom> a(New<CReproducibleRandom>(42)), b(New<CReproducibleRandom>(42));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a->Next(1000), b->Next(1000));
  EXPECT_EQ(a->Next(-1), 0);  // no overflow for the most negative state
  // A bound of 0 is refused with an assertion.
  EXPECT_THROW(a->Next(0), EAssertionFailed);
  // A default-built exception's message is its class name, so the class name appears twice.
  EXPECT_EQ(ExceptionText(CIOException()), "CIOException: CIOException");
}

TEST_F(StringsTest, UnquoteAndCommandLineSwitches) {
  // Unquote drops each quote that is present and tolerates a missing one. A lone quote leaves
  // empty text, and the opening and closing characters may differ, as with parentheses.
  EXPECT_EQ(CString::Unquote("\"a b\"", '"', '"'), "a b");
  EXPECT_EQ(CString::Unquote("\"a", '"', '"'), "a");
  EXPECT_EQ(CString::Unquote("a\"", '"', '"'), "a");
  EXPECT_EQ(CString::Unquote("\"", '"', '"'), "");
  EXPECT_EQ(CString::Unquote("(a)", '(', ')'), "a");

  // Element 0 is the program path; ArgumentsText joins the rest with single spaces and is empty
  // when only the program is given.
  const CCommandLine::TParams params{"/opt/RumboUpdate", "http://h/u", "/opt/Sparlo", "/autorestart=0"};
  EXPECT_EQ(CCommandLine::ArgumentsText(params), "http://h/u /opt/Sparlo /autorestart=0");
  EXPECT_EQ(CCommandLine::ArgumentsText({"/opt/RumboUpdate"}), "");
  // IndexOfSwitch matches the switch as a case-insensitive prefix of a parameter and returns its
  // index in params, 3 here, or -1.
  EXPECT_EQ(CCommandLine::IndexOfSwitch("/AutoRestart=", params), 3);
  EXPECT_EQ(CCommandLine::IndexOfSwitch("/Other", params), -1);
  // SwitchValue returns the text after the switch, or the default when the switch is absent.
  EXPECT_EQ(CCommandLine::SwitchValue("/AutoRestart=", "1", params), "0");
  EXPECT_EQ(CCommandLine::SwitchValue("/AutoRestart=", "1", {"p", "x"}), "1");
  // SwitchBool reads 0 as false and uses the default when the switch is absent; a value such as
  // no, which does not convert, raises EConvertError.
  EXPECT_FALSE(CCommandLine::SwitchBool("/AutoRestart=", true, params));
  EXPECT_TRUE(CCommandLine::SwitchBool("/AutoRestart=", true, {"p"}));
  EXPECT_THROW(CCommandLine::SwitchBool("/AutoRestart=", true, {"p", "/AutoRestart=no"}), delphi::EConvertError);
  // The program itself is not a parameter.
  EXPECT_EQ(CCommandLine::IndexOfSwitch("/opt", {"/opt/RumboUpdate"}), -1);
  // IsEmbedding accepts the dash form regardless of case, but not the slash form.
  EXPECT_TRUE(CCommandLine::IsEmbedding("-EMBEDDING"));
  EXPECT_FALSE(CCommandLine::IsEmbedding("/Embedding"));
  EXPECT_FALSE(CCommandLine::Params().empty());
}
