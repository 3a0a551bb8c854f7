/*
 * Tests ReadRtf, which splits RTF into runs carrying bold and italic flags while the font table,
 * colour table and generator group give no text, and LooksLikeRtf, which judges only the input's
 * start.
 */
#include <gtest/gtest.h>

#include "vcl/engines/rtf_reader.h"

namespace vcl {
namespace {

TEST(RtfReader, KeepsBoldAndItalicRuns) {
  const RtfText t = ReadRtf(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
      "{\\*\\generator Writer;}\\pard Plain {\\b bold} and \\i italic\\i0  back\\par"
      "{\\b\\i both}\\b0\\'e9\\u8364?\\par}");
  // A run starts at each change of bold or italic, \par adds a newline to the current run, and the
  // first space after \i0 only ends the control word.
  ASSERT_EQ(t.runs.size(), 7u);
  EXPECT_EQ(t.runs[0].text, "Plain ");
  EXPECT_TRUE(t.runs[1].bold);
  EXPECT_EQ(t.runs[1].text, "bold");
  EXPECT_EQ(t.runs[2].text, " and ");
  EXPECT_TRUE(t.runs[3].italic);
  EXPECT_EQ(t.runs[3].text, "italic");
  EXPECT_EQ(t.runs[4].text, " back\n");
  EXPECT_TRUE(t.runs[5].bold && t.runs[5].italic);
  EXPECT_FALSE(t.runs[6].bold || t.runs[6].italic);
  EXPECT_EQ(t.PlainText(), "Plain bold and italic back\nboth\xC3\xA9\xE2\x82\xAC");
}

TEST(RtfReader, MalformedInputGivesWhatCouldBeRead) {
  const char* cases[] = {
      "", "{", "}", "}}}{\\b x", "{\\rtf1 \\", "{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1 \\bin999999 x}",
      "{\\rtf1 \\u-99999999999999999999 x}", "{\\rtf1 \\verylongcontrolwordthatgoesonandonandonandonandon x}",
  };
  for (const char* c : cases) EXPECT_NO_THROW(ReadRtf(c)) << c;
  // Closing braces before any group are ignored, and the text after them still reads.
  EXPECT_EQ(ReadRtf("}}}{\\b x").PlainText(), "x");
  // Nesting far beyond the kept depth still reads the text and its state.
  const std::string deep = "{\\rtf1 " + std::string(5000, '{') + "\\b deep" + std::string(5000, '}') + " flat}";
  const RtfText t = ReadRtf(deep);
  EXPECT_EQ(t.PlainText(), "deep flat");
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_TRUE(t.runs[0].bold);
  EXPECT_FALSE(t.runs[1].bold);
}

TEST(RtfReader, RecognisesRichTextByItsStart) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi x}"));
  // The marker must open the text and include its digit.
  EXPECT_FALSE(LooksLikeRtf(" {\\rtf1"));
  EXPECT_FALSE(LooksLikeRtf("{\\rtf"));
}

}  // namespace
}  // namespace vcl
