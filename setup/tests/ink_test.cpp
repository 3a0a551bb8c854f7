// A thinned job spends on a colour printer only the inks its original
// spends, each at the share the user chose: black text and greys with black
// ink alone, colours with their own inks. Measured as a colour printer's
// raster filter prints, with Ghostscript's colour-managed CMYK, on both
// roads a job takes: `spool print` to the folder PDF printer, and `lp` to
// the CUPS queue of a private scheduler on to a CUPS target.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cups_road.h"
#include "job_road.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::RunProgram;

// A page of black text, a 50 % grey box, a black box and a red box.
constexpr const char* kTestPage =
    "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
    "/Helvetica findfont 12 scalefont setfont 0 setgray\n"
    "0 1 30 { 14 mul 720 exch sub 72 exch moveto (Black text beside greys, a black box and one red box.) show } for\n"
    "0.5 setgray 72 72 150 100 rectfill 0 setgray 240 72 150 100 rectfill\n"
    "1 0 0 setrgbcolor 408 72 150 100 rectfill showpage\n";

// The resolution the processor thins at.
constexpr int kDpi = 300;

// The documents of both roads: the test page, and the demo's sample document
// (three pages of text, a grey box, a dark red box and a circle).
struct TestDocument {
  const char* what;
  std::string postscript;
};
std::vector<TestDocument> Documents(const fs::path& folder) {
  fs::create_directories(folder);
  EXPECT_EQ(RunProgram({BinPath("sparlo-demo-documents"), folder.string()}), 0);
  return {{"the test page", kTestPage}, {"the demo's sample document", testing_support::ReadFile(folder / "sample.ps")}};
}

// Each ink of the thinned print within 0.35 to 0.65 of the original's, and
// under 0.1 % of a page where the original spends none.
void ExpectHalfTheInksOfTheOriginal(const std::string& road, const TestDocument& document, const std::string& original,
                                    const std::string& printed) {
  const testing_support::Inks before = testing_support::InksOf(original, kDpi);
  const testing_support::Inks after = testing_support::InksOf(printed, kDpi);
  std::string ratios;
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(std::string("ink ") + "CMYK"[c]);
    ASSERT_GE(before.cmyk[c], 0);
    ASSERT_GE(after.cmyk[c], 0);
    char said[64];
    if (before.cmyk[c] < 0.001) {
      EXPECT_LT(after.cmyk[c], 0.001);
      std::snprintf(said, sizeof said, " %c %.4f pages where none", "CMYK"[c], after.cmyk[c]);
    } else {
      const double ratio = after.cmyk[c] / before.cmyk[c];
      EXPECT_GE(ratio, 0.35);
      EXPECT_LE(ratio, 0.65);
      std::snprintf(said, sizeof said, " %c %.3f", "CMYK"[c], ratio);
    }
    ratios += said;
  }
  std::printf("%s, %s:%s\n", road.c_str(), document.what, ratios.c_str());
}

using SpoolPrint = job_road::JobOutcomeTest;

TEST_F(SpoolPrint, AThinnedJobSpendsHalfOfEachInkItsOriginalSpendsAndNoOther) {
  for (const TestDocument& document : Documents(root / "documents")) {
    SCOPED_TRACE(document.what);
    for (const fs::path& old : Printed()) fs::remove(old);
    const Outcome printed = Print(document.postscript);
    ASSERT_EQ(printed.status, 0) << printed.output;
    const std::vector<fs::path> pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    ExpectHalfTheInksOfTheOriginal("spool print", document, root / "work/doc", pdfs[0]);
  }
}

using LpThroughCups = cups_road_tests::CupsRoad;

TEST_F(LpThroughCups, AThinnedJobSpendsHalfOfEachInkItsOriginalSpendsAndNoOther) {
  int number = 0;
  for (const TestDocument& document : Documents(root / "demo")) {
    SCOPED_TRACE(document.what);
    const std::string file = Document("document" + std::to_string(++number) + ".ps", document.postscript);
    const platform::cups::JobOutcome outcome = Print(file);
    ASSERT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
    const auto captured = cups.CapturedJobs(cups_road_tests::kTarget);
    ASSERT_EQ(static_cast<int>(captured.size()), number);
    ExpectHalfTheInksOfTheOriginal("lp through CUPS", document, file, CapturedFile(captured.rbegin()->second));
  }
}

}  // namespace
