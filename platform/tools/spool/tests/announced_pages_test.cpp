#include "announced_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnnouncedPages, OnlyAHeaderOrTrailerCommentOfAPostScriptDocumentCounts) {
  const std::string body(100 * 1024, 'x');  // more than the bytes searched at either end
  struct Case {
    const char* name;
    std::string document;
    unsigned pages;
  };
  const Case cases[] = {
      {"header", "%!PS-Adobe-3.0\n%%Creator: x\n%%Pages: 12\n%%EndComments\nshowpage\n", 12},
      {"page order after the count, CR LF", "%!PS-Adobe-3.0\r\n%%Pages: 3 1\r\n", 3},
      {"no comment", "%!PS\n<< /PageSize [612 792] >> setpagedevice showpage\n", 0},
      {"not PostScript", "%PDF-1.4\n%%Pages: 3\n", 0},
      {"after the header", "%!PS-Adobe-3.0\n%%EndComments\n%%Pages: 3\n", 0},
      {"after the first program line", "%!PS-Adobe-3.0\n/x 1 def\n%%Pages: 3\n", 0},
      {"after a comment of a program's own, as the print service's filters write it",
       "%!PS-Adobe-3.0\n%%Title: (x)\n%RBINumCopies: 1\n%%Pages: (atend)\n%%EndComments\n%%Trailer\n%%Pages: 2\n", 2},
      {"after a line of a lone %", "%!PS-Adobe-3.0\n%\n%%Pages: 3\n", 0},
      {"after a line of % and a blank", "%!PS-Adobe-3.0\n% x\n%%Pages: 3\n", 0},
      {"(atend) with its trailer", "%!PS-Adobe-3.0\n%%Pages: (atend)\n" + body + "\n%%Trailer\n%%Pages: 7\n%%EOF\n", 7},
      {"(atend), an embedded document's count before the trailer's",
       "%!PS-Adobe-3.0\n%%Pages: (atend)\n%%BeginDocument\n%%Pages: 1\n%%EndDocument\n%%Trailer\n%%Pages: 4\n", 4},
      {"(atend) without a trailer", "%!PS-Adobe-3.0\n%%Pages: (atend)\nshowpage\n", 0},
      {"header count beyond the bytes searched", "%!PS-Adobe-3.0\n%%" + body + "\n%%Pages: 5\n", 0},
      {"garbage count", "%!PS-Adobe-3.0\n%%Pages: 3x\n", 0},
      {"no digits", "%!PS-Adobe-3.0\n%%Pages:\n", 0},
      {"a count too high", "%!PS-Adobe-3.0\n%%Pages: 99999999999999999999\n", 0},
      {"the highest count", "%!PS-Adobe-3.0\n%%Pages: 1000000\n", 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view all = c.document;
    EXPECT_EQ(spool::AnnouncedPages(all.substr(0, spool::kAnnouncementSpan),
                                    all.substr(all.size() - std::min(all.size(), spool::kAnnouncementSpan))),
              c.pages);
  }
}

}  // namespace
