/*
 * Tests the heap-backed string class. Format sizes its buffer to the text plus one terminator and
 * keeps at most 65535 characters. Concatenating, appending or building from empty input leaves no
 * buffer at all. Compare puts empty strings before any text, with or without case. Each test
 * builds its own strings, so nothing is shared between them.
 */
#include "support/heap_string.h"

#include <gtest/gtest.h>

#include <string>

// Capacity is always the length plus one for the terminator: 511 characters give 512 and 600 give
// 601. An empty result still gets a 1-byte buffer here, unlike the empty concatenation in
// EmptyStringsHoldNoBuffer.
TEST(HeapString, FormattingSizesTheBufferExactly) {
  struct Case {
    size_t length;
    int32_t capacity;
  } cases[] = {{0, 1}, {1, 2}, {511, 512}, {512, 513}, {600, 601}, {65535, 65536}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    CHeapString s;
    s.Format("%s", text.c_str());
    EXPECT_EQ(s.GetLength(), static_cast<int32_t>(c.length));
    EXPECT_EQ(s.GetCapacity(), c.capacity);
    ASSERT_NE(s.GetText(), nullptr);
    EXPECT_EQ(std::string(s.GetText()), text);
  }
}

// The text is 70000 characters plus a digit, well over the ceiling. It is cut to 65535 characters,
// so the 'Z' at index 65534 is the last one kept and the terminator sits at 65535 in a 65536-byte
// buffer.
TEST(HeapString, FormattingBeyondTheCeilingKeepsTheFirst65535Characters) {
  std::string text(70000, 'a');
  text[65534] = 'Z';
  CHeapString s;
  s.Format("%s%d", text.c_str(), 7);
  EXPECT_EQ(s.GetLength(), 65535);
  EXPECT_EQ(s.GetCapacity(), 65536);
  EXPECT_EQ(s.GetText()[65534], 'Z');
  EXPECT_EQ(s.GetText()[65535], '\0');
}

TEST(HeapString, EveryAttemptFormatsFromItsOwnArgumentList) {
  // A long text forces a second attempt; the numbers after it must still be right.
  std::string text(1000, 'q');
  CHeapString s;
  s.Format("%s|%d|%s", text.c_str(), 42, "end");
  EXPECT_EQ(std::string(s.GetText()), text + "|42|end");
}

TEST(HeapString, EmptyStringsHoldNoBuffer) {
  CHeapString fromNull(nullptr);
  EXPECT_EQ(fromNull.GetText(), nullptr);
  CHeapString a, b, joined;
  joined.AssignConcat(a, b);
  EXPECT_EQ(joined.GetText(), nullptr);
  joined.Append("");
  EXPECT_EQ(joined.GetText(), nullptr);
  joined.Append("ab");
  joined.Append("cd");
  EXPECT_STREQ(joined.GetText(), "abcd");
  // After "ab" and then "cd", the 4 characters sit in a capacity of 5: each append sizes the
  // buffer to the joined length plus one.
  EXPECT_EQ(joined.GetCapacity(), 5);
  CHeapString x("x"), concat(x, a);
  EXPECT_STREQ(concat.GetText(), "x");
}

TEST(HeapString, CompareSortsEmptyFirstAndHonoursCase) {
  CHeapString empty, other, a("abc"), upper("ABC"), b("abd");
  for (bool ignoreCase : {false, true}) {
    EXPECT_EQ(empty.Compare(other, ignoreCase), 0);
    // Against an empty side the result is exactly -1 or 1 in both modes. Between two texts only
    // the sign is checked.
    EXPECT_EQ(empty.Compare(a, ignoreCase), -1);
    EXPECT_EQ(a.Compare(empty, ignoreCase), 1);
  }
  EXPECT_EQ(a.Compare(upper, true), 0);
  EXPECT_NE(a.Compare(upper, false), 0);
  EXPECT_LT(a.Compare(b, false), 0);
  EXPECT_GT(b.Compare(upper, true), 0);
}
