// PelnorRun end to end: real Ghostscript, the spooler's target printers, the
// PDF that lands in the target printer's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "processor_test_support.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using namespace win;
using namespace processor_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Ulmer\\Sparlo";

// Three pages of solid black shapes: black and white only, so Ghostscript's
// palette rendering and its grey rendering agree exactly.
const char* kJob = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/box { newpath moveto dup 0 rlineto exch 0 exch rlineto neg 0 rlineto closepath fill } def
1 1 3 {
  /n exch def
  0 setgray
  100 n mul 120 50.3 100.7 box
  300 300 n 40 mul 60.5 box
  newpath 300 500 80 0 360 arc fill
  /Helvetica findfont 36 scalefont setfont 72 700 moveto (Tovik Sparlo page) show
  showpage
} for
)";

class PelnorRunTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", testing_support::BinFolder() + "/");
    InstallDebianGhostscript();
    platform::AddTargetPrinter("Tovik Sparlo", root / "virtual", 300);
    platform::AddTargetPrinter("Office", root / "office", 300);
    SetString(HKEY_CURRENT_USER, kSettingsKey, "PrinterName", "Tovik Sparlo");
    SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office");
    SetNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 0);
    SetNumber(HKEY_CURRENT_USER, kSettingsKey, "SavingsPercentage", 50);
    job = testing_support::WriteFile(root / "job.ps", kJob);
  }

  std::vector<fs::path> OfficeDocuments() {
    std::vector<fs::path> files;
    if (fs::exists(root / "office"))
      for (const auto& entry : fs::directory_iterator(root / "office")) files.push_back(entry.path());
    return files;
  }

  // Ghostscript's own page less the checkerboard of 50 %, counted in the
  // bottom-up bitmap's memory rows, inside the printable area.
  void ExpectThinnedCopyOfGhostscriptsPages(const std::string& pdf) {
    for (int page = 1; page <= 3; ++page) {
      testing_support::GreyRaster original = testing_support::RasterisePage(job, 300, page);
      testing_support::GreyRaster printed = testing_support::RasterisePage(pdf, 300, page);
      ASSERT_EQ(printed.width, original.width);
      ASSERT_EQ(printed.height, original.height);
      const int margin = 75, h = original.height;
      size_t black = 0;
      for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < original.width - margin; ++x) {
          const bool removed = ((h - 1 - y) + x) % 2 == 0;
          const uint8_t expected = removed ? 255 : original.At(x, y);
          black += original.At(x, y) == 0;
          ASSERT_EQ(printed.At(x, y), expected) << "page " << page << " at " << x << "," << y;
        }
      EXPECT_GT(black, 10000u) << "the page has ink to thin";
    }
  }

  std::string job;
};

TEST_F(PelnorRunTest, AJobFileIsRenderedThinnedAndPrintedOneToOne) {
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  auto documents = OfficeDocuments();
  ASSERT_EQ(documents.size(), 1u);
  ExpectThinnedCopyOfGhostscriptsPages(documents[0].string());
}

TEST_F(PelnorRunTest, TheSameJobOnStandardInputPrintsTheSame) {
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), "-std"}, job), 0);
  auto documents = OfficeDocuments();
  ASSERT_EQ(documents.size(), 1u);
  ExpectThinnedCopyOfGhostscriptsPages(documents[0].string());
}

TEST_F(PelnorRunTest, NoGhostscriptOrNoTargetPrinterEndsWithAnError) {
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "No Such Printer");
  EXPECT_NE(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  EXPECT_TRUE(OfficeDocuments().empty());
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office");
  SetString(HKEY_LOCAL_MACHINE, std::string(kGhostscriptKey), "GS_DLL", root / "no-gs/gs");
  EXPECT_NE(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  EXPECT_TRUE(OfficeDocuments().empty());
}

TEST_F(PelnorRunTest, PdfOutputIsWrittenIntoTheUsersDataFolderAndNothingIsPrinted) {
  SetString(HKEY_CURRENT_USER, kSettingsKey, "PrintOutFormat", "PDF");
  testing_support::WriteFile(root / "opened.txt", "");
  setenv("SPARLO_OPENER", "true", 1);  // the desktop's viewer: a program that does nothing
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  unsetenv("SPARLO_OPENER");
  EXPECT_TRUE(OfficeDocuments().empty());
  fs::path data = root / "Users/tester/AppData/Roaming/Ulmer/Sparlo";
  EXPECT_TRUE(fs::exists(data / "_qo_0001.tm_.pdf"));
}

}  // namespace
