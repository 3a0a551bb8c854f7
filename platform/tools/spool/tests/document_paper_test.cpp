#include <gtest/gtest.h>

#include <string>

#include "document_paper.h"
#include "paper_choice.h"
#include "platform/devmode.h"

namespace {

using spool::DocumentPaper;

TEST(DocumentPaper, TheFirstPagesPaperFromTheDocumentsOwnWords) {
  const std::string prolog(300 * 1024, 'x');  // more than is read
  struct Case {
    const char* name;
    std::string document;
    double width, height;  // 0: none
    bool inkOnly;
  };
  const Case cases[] = {
      {"media", "%!PS-Adobe-3.0\n%%DocumentMedia: A4 595 842 80 white ()\n%%EndComments\nshowpage\n", 595, 842, false},
      {"media named by the defaults, CR LF",
       "%!PS-Adobe-3.0\r\n%%DocumentMedia: A4 595 842 0 () ()\r\n%%+ (US Legal) 612 1008 0 () ()\r\n%%EndComments\r\n"
       "%%BeginDefaults\r\n%%PageMedia: (US Legal)\r\n%%EndDefaults\r\n%%Page: 1 1\r\nshowpage\r\n",
       612, 1008, false},
      {"media named by the first page",
       "%!PS-Adobe-3.0\n%%DocumentMedia: A4 595 842 0 () ()\n%%+ Letter 612 792 0 () ()\n%%EndComments\n"
       "%%Page: 1 1\n%%PageMedia: Letter\nshowpage\n%%Page: 2 2\n%%PageMedia: A4\nshowpage\n",
       612, 792, false},
      {"media before a page size",
       "%!PS-Adobe-3.0\n%%DocumentMedia: A4 595 842 0 () ()\n%%EndComments\n<< /PageSize [612 792] >> setpagedevice\n",
       595, 842, false},
      {"setpagedevice without comments", "%!PS\n<< /PageSize [595.28 841.89] >> setpagedevice\nshowpage\n", 595.28,
       841.89, false},
      {"the first page's own setpagedevice",
       "%!PS-Adobe-3.0\n%%EndComments\n%%BeginSetup\n<</PageSize[612 792]>>setpagedevice\n%%EndSetup\n%%Page: 1 1\n"
       "%%BeginPageSetup\n<< /PageSize [612 1008] /ImagingBBox null >> setpagedevice\n%%EndPageSetup\nshowpage\n"
       "%%Page: 2 2\n<< /PageSize [595 842] >> setpagedevice\n",
       612, 1008, false},
      {"the second page's is not the first's",
       "%!PS\n<< /PageSize [842 1191] >> setpagedevice showpage\n<< /PageSize [595 842] >> setpagedevice\n", 842, 1191,
       false},
      {"a prolog's procedures are not the page",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 1008\n%%EndComments\n%%BeginProlog\n"
       "/a4 { << /PageSize [595 842] >> setpagedevice } def\n%%EndProlog\n%%Page: 1 1\nshowpage\n",
       612, 1008, true},
      // The print service's filters wrap a document without page comments
      // into one page of their own, with their default paper's box.
      {"a wrapped document's first page",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
       "%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n%%BeginPageSetup\n%%EndPageSetup\n%%BeginDocument: nondsc\n%!PS\n"
       "<< /PageSize [595 842] >> setpagedevice\nshowpage\n<< /PageSize [842 1191] >> setpagedevice\nshowpage\n"
       "%%EndDocument\n%%EOF\n",
       595, 842, false},
      {"an embedded document's size is not the page's",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%EndComments\n%%Page: 1 1\n%%BeginDocument: logo.eps\n"
       "<< /PageSize [595 842] >> setpagedevice\n%%EndDocument\nshowpage\n",
       612, 792, true},
      {"page bounding box before the document's",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%EndComments\n%%Page: 1 1\n%%PageBoundingBox: 0 0 595 842\n", 595,
       842, true},
      {"bounding box: up to its upper right corner", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 72 72 540 720\n", 540,
       720, true},
      {"bounding box at the end is not read", "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%%EndComments\nshowpage\n", 0, 0,
       false},
      {"a size after the bytes read", "%!PS\n%" + prolog + "\n<< /PageSize [595 842] >> setpagedevice\n", 0, 0, false},
      {"not PostScript", "%PDF-1.4\n<< /PageSize [595 842] >>\n", 0, 0, false},
      {"sizes out of reason", "%!PS\n%%DocumentMedia: Huge 99999 842 0 () ()\n%%BoundingBox: 0 0 -5 10\n"
                              "<< /PageSize [0 842] >> setpagedevice\n<< /PageSize [5e2 842] >> setpagedevice\n",
       0, 0, false},
      {"half a comment", "%!PS\n%%DocumentMedia: A4 595", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto paper = spool::ReadDocumentPaper(c.document);
    if (c.width == 0) {
      EXPECT_FALSE(paper.has_value());
      continue;
    }
    ASSERT_TRUE(paper.has_value());
    EXPECT_DOUBLE_EQ(paper->width, c.width);
    EXPECT_DOUBLE_EQ(paper->height, c.height);
    EXPECT_EQ(paper->inkOnly, c.inkOnly);
  }
}

TEST(DocumentPaper, ThePrintersOwnPaperElseItsNearest) {
  const std::vector<platform::PaperSize> papers = {{win::DMPAPER_LETTER, "Letter", 2159, 2794},
                                                   {win::DMPAPER_LEGAL, "Legal", 2159, 3556},
                                                   {win::DMPAPER_A4, "A4", 2100, 2970},
                                                   {win::DMPAPER_A3, "A3", 2970, 4200}};
  struct Case {
    const char* name;
    DocumentPaper document;
    win::SHORT code;
  };
  const Case cases[] = {
      {"A4", {595, 842, false}, win::DMPAPER_A4},
      {"A4 lying", {842, 595, false}, win::DMPAPER_A4},
      {"Legal", {612, 1008, false}, win::DMPAPER_LEGAL},
      {"A5: nearest in size, not in name", {420, 595, false}, win::DMPAPER_LETTER},
      {"a poster gets the largest", {2384, 3370, false}, win::DMPAPER_A3},
      {"ink that Letter holds", {540, 720, true}, win::DMPAPER_LETTER},
      {"ink as large as A4", {595, 842, true}, win::DMPAPER_A4},
      {"ink longer than Letter, narrower than A4", {590, 830, true}, win::DMPAPER_A4},
      {"ink no paper holds", {2000, 3000, true}, win::DMPAPER_A3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto paper = spool::ChoosePaper(c.document, papers);
    ASSERT_TRUE(paper.has_value());
    EXPECT_EQ(paper->code, c.code);
  }
  EXPECT_FALSE(spool::ChoosePaper({595, 842, false}, {}).has_value());
}

}  // namespace
