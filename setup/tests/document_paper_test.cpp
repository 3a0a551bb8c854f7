// The document's own paper through the installed system: `spool print`
// without a paper asked for prints a document on the paper it asks for, and
// the processor's log says when a page is still larger than the job's paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using namespace win;
namespace fs = std::filesystem;
using testing_support::BinPath;

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Ulmer\\Sparlo";

// A black box from (72, 30) to (540, 70) points: near the bottom edge, where
// a page laid on a shorter paper is cut.
constexpr const char* kBottomBox = "0 setgray 72 30 moveto 468 0 rlineto 0 40 rlineto -468 0 rlineto closepath fill\n";

std::string Page(int width, int height) {
  return "<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) + "] >> setpagedevice\n" + kBottomBox +
         "showpage\n";
}

class DocumentPaperTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing_support::RunProgram({BinPath("sparlo-install")}), 0);
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "SavingsPercentage", 0);  // solid ink
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 0);
  }

  // Prints the document; the output of `spool print`.
  std::string Print(const std::string& document, int* status) {
    const std::string file = testing_support::WriteFile(root / "doc.ps", document);
    const std::string out = root / "spool.out";
    *status = testing_support::RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", file}, "",
                                          out, true);
    return testing_support::ReadFile(out);
  }
  fs::path LastPrinted() {
    fs::path last;
    for (const auto& entry : fs::directory_iterator(root / "Printers/Sparlo PDF"))
      if (last.empty() || entry.path().filename().string() > last.filename().string()) last = entry.path();
    return last;
  }
  std::string Log() { return testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"); }
};

// An A4 document on Letter lost its bottom 24 mm; a Legal one that says its
// size only in a comment lost its top. Each now lands whole on its own paper.
TEST_F(DocumentPaperTest, AnA4OrLegalDocumentPrintsWholeOnItsOwnPaper) {
  struct Case {
    const char* name;
    std::string document;
    const char* paper;
    int width, height;  // points
  };
  const Case cases[] = {
      {"A4, its medium and its page setup",
       "%!PS-Adobe-3.0\n%%DocumentMedia: A4 595 842 0 () ()\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
       "%%BeginPageSetup\n<< /PageSize [595 842] >> setpagedevice\n%%EndPageSetup\n" +
           std::string(kBottomBox) + "showpage\n%%EOF\n",
       "A4", 595, 842},
      {"Legal, its bounding box only", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 1008\n%%EndComments\n" +
                                           std::string(kBottomBox) + "showpage\n",
       "Legal", 612, 1008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const std::string output = Print(c.document, &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find(std::string("Paper: ") + c.paper + ", the document's own\n"), std::string::npos) << output;
    const testing_support::GreyRaster page = testing_support::RasterisePage(LastPrinted(), 72);
    EXPECT_EQ(page.width, c.width);
    ASSERT_EQ(page.height, c.height);
    int top = page.height, bottom = 0, left = page.width, right = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.At(x, y) == 0) top = std::min(top, y), bottom = y + 1, left = std::min(left, x), right = x + 1;
    EXPECT_NEAR(left, 72, 1);
    EXPECT_NEAR(right, 540, 1);
    EXPECT_NEAR(top, c.height - 70, 1);
    EXPECT_NEAR(bottom, c.height - 30, 1);
  }
}

// The first page decides the job's paper; a later page larger than it is
// printed as far as the paper goes, and the log says so once.
TEST_F(DocumentPaperTest, AMixedDocumentTakesItsFirstPagesPaperAndLogsALargerPageOnce) {
  int status = -1;
  const std::string output = Print("%!PS\n" + Page(612, 792) + Page(595, 842) + Page(595, 842), &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Paper: Letter, the document's own\n"), std::string::npos) << output;
  const std::string log = Log();
  const std::string line = "Page 2 (2098 x 2970, 0.1 mm) is larger than the paper of the job (2159 x 2794, 0.1 mm)";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find("is larger than the paper"), log.rfind("is larger than the paper")) << log;
}

// A page far larger than any paper gets the printer's nearest and is printed
// as far as that paper goes; the log gives both sizes.
TEST_F(DocumentPaperTest, APageLargerThanAnyPaperGetsTheNearestAndIsLogged) {
  int status = -1;
  const std::string output = Print("%!PS\n" + Page(612, 2400), &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Paper: Tabloid, the printer's nearest to the document's\n"), std::string::npos) << output;
  EXPECT_NE(Log().find("Page 1 (2159 x 8466, 0.1 mm) is larger than the paper of the job (2794 x 4318, 0.1 mm)"),
            std::string::npos)
      << Log();
}

}  // namespace
