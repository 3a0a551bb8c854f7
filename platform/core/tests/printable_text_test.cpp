#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

using platform::PrintableText;

namespace {

TEST(PrintableText, ControlsBecomeBlanksAndBrokenBytesQuestionMarks) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"Quarterly Report", "Quarterly Report"},
      {"Two\nlines\r\n\tand a bell\a", "Two lines   and a bell "},
      {"Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x96\xA8", "Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x96\xA8"},  // é € 🖨 stay
      {std::string("nul\0here", 8), "nul here"},
      {"esc\x1B[31mred\x7F", "esc [31mred "},
      {"c1 \xC2\x85 nel", "c1   nel"},  // U+0085, a control in UTF-8: one blank
      // A PNG's head and Latin-1 bytes are no UTF-8: a "?" each.
      {"\x89PNG\r\n\x1A\n", "?PNG    "},
      {"Caf\xE9", "Caf?"},
      // Overlong, surrogate and cut-off sequences are no characters.
      {"\xC0\xAF \xED\xA0\x80 \xE2\x82", "?? ??? ??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PrintableText(c.text), c.shown);
  }
}

// A text is cut where a character ends, never inside one.
TEST(PrintableText, IsCutAtTheEndOfACharacter) {
  const std::string euros = std::string(253, 'x') + "\xE2\x82\xAC\xE2\x82\xAC";  // 253 + 3 + 3 bytes
  EXPECT_EQ(PrintableText(euros, platform::kMostJobNameBytes), std::string(253, 'x'));
  EXPECT_EQ(PrintableText(euros, 256), std::string(253, 'x') + "\xE2\x82\xAC");
  EXPECT_EQ(PrintableText(std::string(6000, 'T'), platform::kMostJobNameBytes), std::string(255, 'T'));
  EXPECT_EQ(PrintableText("abc", 0), "");
}

}  // namespace
