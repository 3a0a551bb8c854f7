/*
 * Tests ParseMessageLine on how it splits lines around a link, and tests NormalizeHyperLink on URL
 * and caption fallback. It also tests LinkShellTarget against real files that a fixture creates
 * under a temporary root, with different permission bits and names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/machine_root_fixture.h"
#include "vcl/engines/message_links.h"

namespace vcl {
namespace {

TEST(MessageLine, SplitsAroundItsLink) {
  struct Case {
    const char* line;
    MessageLine::Kind kind;
    const char* before;
    const char* link;
    const char* rest;
    bool email;
  };
  // A quoted link keeps its case and spaces, and an unclosed quote still yields a link.
  const Case cases[] = {
      {"", MessageLine::Empty, "", "", "", false},
      {"-", MessageLine::Bevel, "", "", "", false},
      {"plain words", MessageLine::Plain, "plain words", "", "", false},
      {"Visit #www.x.test today", MessageLine::Link, "Visit ", "www.x.test", " today", false},
      {"Mail #me@x.test", MessageLine::Link, "Mail ", "me@x.test", "", true},
      {"See #\"HTTP://x.test/a b\" now", MessageLine::Link, "See ", "HTTP://x.test/a b", " now", false},
      {"Open #\"file:///tmp/x", MessageLine::Link, "Open ", "file:///tmp/x", "", false},
      {"Tab #https://x.test\tend", MessageLine::Link, "Tab ", "https://x.test", "\tend", false},
      // No address behind "#": the whole line stays as it was.
      {"Say #\"hello there\" twice", MessageLine::Plain, "Say #\"hello there\" twice", "", "", false},
      {"Issue #42 fixed", MessageLine::Plain, "Issue #42 fixed", "", "", false},
      {"ends with #", MessageLine::Plain, "ends with #", "", "", false},
      // Only the first "#" counts.
      {"a #b c #www.x.test", MessageLine::Plain, "a #b c #www.x.test", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MessageLine m = ParseMessageLine(c.line);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.before, c.before);
    EXPECT_EQ(m.link, c.link);
    EXPECT_EQ(m.rest, c.rest);
    EXPECT_EQ(m.email, c.email);
  }
}

TEST(HyperLink, NormalisesUrlOrCaption) {
  EXPECT_EQ(NormalizeHyperLink("", "  www.x.test "), "http://www.x.test");
  EXPECT_EQ(NormalizeHyperLink("  https://a.test ", "caption"), "https://a.test");
  EXPECT_EQ(NormalizeHyperLink("MAILTO:me@x.test", ""), "MAILTO:me@x.test");
  EXPECT_EQ(NormalizeHyperLink("FILE:///p", ""), "FILE:///p");
  EXPECT_EQ(NormalizeHyperLink("", ""), "");
  EXPECT_EQ(NormalizeHyperLink("   ", ""), "");
  // Framework-6 keeps only "://" schemes.
  EXPECT_EQ(NormalizeHyperLink("mailto:me@x.test", "", TLinkSchemes::SlashesOnly), "http://mailto:me@x.test");
  // The blank URL trims to empty, so the caption is used; it already has "://", so nothing is
  // added.
  EXPECT_EQ(NormalizeHyperLink(" ", " file:///p ", TLinkSchemes::SlashesOnly), "file:///p");
}

class LinkTargetTest : public ::testing::Test {
 protected:
  // Writes one byte and then sets the mode with chmod, so the permission bits are exactly the
  // given mode; returns the full path.
  std::string MakeFile(const std::string& name, mode_t mode) {
    const std::string path = root_ / name;
    std::ofstream(path) << "x";
    chmod(path.c_str(), mode);
    return path;
  }
  testing_support::TempMachineRoot root_;
};

TEST_F(LinkTargetTest, OnlyWebMailAndPlainFilesPass) {
  // 0644 has no execute bit and passes. 0755 has one and is refused. "run.DESKTOP" is refused by
  // its suffix in any case.
  const std::string doc = MakeFile("doc.txt", 0644);
  const std::string tool = MakeFile("tool", 0755);
  const std::string launcher = MakeFile("run.DESKTOP", 0644);
  struct Case {
    std::string link;
    std::optional<std::string> target;
  };
  // In the long mailto case, cc and attach are dropped, "Subject" keeps its capital letter, and
  // the field order is kept. "xmailto:" and "javascript:" match no accepted prefix at the start.
  const Case cases[] = {
      {"http://www.x.test", "http://www.x.test"},
      {"HTTPS://x.test/a?b=c", "HTTPS://x.test/a?b=c"},
      {"FILE://" + doc, doc},
      {"file://" + tool, std::nullopt},
      {"file://" + launcher, std::nullopt},
      {"file://" + root_.Path(), std::nullopt},  // a folder
      {"file://" + (root_ / "missing.txt"), std::nullopt},
      {"ftp://x.test/f", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"xmailto:me@x.test", std::nullopt},
      {"mailto:me@x.test", "mailto:me@x.test"},
      {"mailto:me@x.test?cc=you@y.test&Subject=Hi&attach=/etc/passwd&body=Text", "mailto:me@x.test?Subject=Hi&body=Text"},
      {"mailto:?subject=x", std::nullopt},
      {"http://x.test/\nsecond", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(LinkShellTarget(c.link), c.target);
  }
}

}  // namespace
}  // namespace vcl
