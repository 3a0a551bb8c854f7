// PelnorRun end to end: real Ghostscript, the spooler's target printers, the
// PDF that lands in the target printer's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "processor_test_support.h"
#include "testing/machine_root_fixture.h"
#include "synthetic_check.h"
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
  // bottom-up bitmap's memory rows, inside the printable area; on a printer
  // of `scale` times the resolution every pixel is a scale × scale block.
  void ExpectThinnedCopyOfGhostscriptsPages(const std::string& pdf, int scale = 1, int pages = 3) {
    for (int page = 1; page <= pages; ++page) {
      testing_support::GreyRaster original = testing_support::RasterisePage(job, 300, page);
      testing_support::GreyRaster printed = testing_support::RasterisePage(pdf, 300 * scale, page);
      ASSERT_EQ(printed.width, original.width * scale);
      ASSERT_EQ(printed.height, original.height * scale);
      const int margin = 75, h = original.height;
      size_t black = 0;
      for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < original.width - margin; ++x) {
          const bool removed = ((h - 1 - y) + x) % 2 == 0;
          const uint8_t expected = removed ? 255 : original.At(x, y);
          black += original.At(x, y) == 0;
          // The block's channels compared as bytes: an assertion for each of
          // millions of pixels would cost seconds a page.
          for (int dy = 0; dy < scale; ++dy) {
            const uint8_t* block = &printed.rgb[((size_t(y) * scale + dy) * printed.width + size_t(x) * scale) * 3];
            for (int k = 0; k < 3 * scale; ++k)
              if (block[k] != expected)
                FAIL() << "page " << page << " at " << x << "," << y << ": " << printed.At(x * scale + k / 3, y * scale + dy)
                       << " instead of " << int(expected);
          }
        }
      EXPECT_GT(black, 10000u) << "the page has ink to thin";
    }
  }

  std::string job;
};

TEST_F(PelnorRunTest, AJobFileIsRenderedThinnedAndPrintedOneToOne) {
  const std::string said = root / "said.txt";
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}, "", said, true), 0);
  auto documents = OfficeDocuments();
  ASSERT_EQ(documents.size(), 1u);
  ExpectThinnedCopyOfGhostscriptsPages(documents[0].string());
  // Between two folder printers nobody asks the print service (none runs here).
  EXPECT_EQ(testing_support::ReadFile(said), "");
}

// A page whose own shape is landscape, then a portrait one: each is printed
// whole on a sheet turned its way, pixel for pixel.
TEST_F(PelnorRunTest, LandscapeAndPortraitPagesEachPrintWholeOnASheetOfTheirShape) {
  job = testing_support::WriteFile(root / "mixed.ps", R"(%!PS
/box { newpath moveto dup 0 rlineto exch 0 exch rlineto neg 0 rlineto closepath fill } def
/page {
  /n exch def /size exch def
  << /PageSize size >> setpagedevice
  0 setgray
  100 n mul 120 50.3 100.7 box
  300 300 n 40 mul 60.5 box
  newpath 300 450 80 0 360 arc fill
  showpage
} def
[792 612] 1 page
[612 792] 2 page
)");
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  auto documents = OfficeDocuments();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(testing_support::RasterisePage(documents[0], 72, 1).width, 792);
  EXPECT_EQ(testing_support::RasterisePage(documents[0], 72, 2).width, 612);
  ExpectThinnedCopyOfGhostscriptsPages(documents[0].string(), 1, 2);
}

TEST_F(PelnorRunTest, TheSameJobOnStandardInputPrintsTheSame) {
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), "-std"}, job), 0);
  auto documents = OfficeDocuments();
  ASSERT_EQ(documents.size(), 1u);
  ExpectThinnedCopyOfGhostscriptsPages(documents[0].string());
}

// A printer of twice the resolution gets the page scaled to its printable
// area: every thinned pixel as a 2 × 2 block, so the page keeps its share.
TEST_F(PelnorRunTest, APrinterOfTwiceTheResolutionGetsEveryPixelAsABlock) {
  platform::AddTargetPrinter("Office600", root / "office600", 600);
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office600");
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  std::vector<fs::path> printed;
  for (const auto& entry : fs::directory_iterator(root / "office600")) printed.push_back(entry.path());
  ASSERT_EQ(printed.size(), 1u);
  ExpectThinnedCopyOfGhostscriptsPages(printed[0].string(), 2);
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

// Running processes (not yet reaped ones) whose command line names `text`.
int ProcessesNaming(const std::string& text) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string commandLine, stat;
    std::getline(std::ifstream(entry.path() / "cmdline"), commandLine, '\x01');
    std::getline(std::ifstream(entry.path() / "stat"), stat);
    const std::size_t state = stat.rfind(") ");
    if (commandLine.find(text) != std::string::npos && state != std::string::npos && stat[state + 2] != 'Z') ++count;
  }
  return count;
}

// Ghostscript may start while the printers are still opening: a job that then
// cannot be printed stops it and leaves nothing, and a job cancelled in the
// per-job dialog never starts it. A Ghostscript that notes its process number
// and the statistics library that notes its calls show what happened.
TEST_F(PelnorRunTest, AJobThatCannotBePrintedStopsGhostscriptAndLeavesNothing) {
  const fs::path install = root / "install";
  fs::create_directories(install);
  fs::copy_file(testing_support::BinPath("libTestStatisticsLibrary.so"), install / "libPelnorLib.so");
  SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", install.string() + "/");
  // The per-job dialog: the user cancels the job.
  testing_support::WriteFile(install / "Sparlo", "#!/bin/sh\nexec '" + testing_support::BinPath("reg") +
                                                    "' add 'HKCU\\SOFTWARE\\Ulmer\\Sparlo' /v PrintJobCancellation"
                                                    " /t REG_DWORD /d 1 /f >/dev/null\n");
  fs::permissions(install / "Sparlo", fs::perms::owner_all);
  const fs::path started = root / "gs-started";
  fs::create_directories(root / "gs");
  testing_support::WriteFile(root / "gs/gs", "#!/bin/sh\necho $$ >> '" + started.string() + "'\nexec gs \"$@\"\n");
  fs::permissions(root / "gs/gs", fs::perms::owner_all);
  SetString(HKEY_LOCAL_MACHINE, std::string(kGhostscriptKey), "GS_DLL", root / "gs/gs");
  platform::AddTargetPrinter("On Sparlo's Port", root / "virtual", 300);
  const fs::path data = root / "Users/tester/AppData/Roaming/Ulmer/Sparlo";
  const fs::path statistics = root / "statistics-calls.txt";

  struct Case {
    const char* what;
    const char* virtualPrinter;
    const char* targetPrinter;
    int showDialog;
    int exitCode;
    const char* logged;  // the run's last words
  } cases[] = {
      {"printed", "Tovik Sparlo", "Office", 0, 0, nullptr},
      // A name the registry does not have is the print service's to know,
      // and there is none here.
      {"no target printer", "Tovik Sparlo", "No Such Printer", 0, 255,
       "The target printer No Such Printer cannot be opened: the print service could not be reached."},
      {"no virtual printer", "No Such Printer", "Office", 0, 255, "Could not open the virtual printer No Such Printer!"},
      {"target on the virtual printer's port", "Tovik Sparlo", "On Sparlo's Port", 0, 255,
       "The target printer On Sparlo's Port prints on the port"},
      {"cancelled in the dialog", "Tovik Sparlo", "Office", 1, 255, "The print job was canceled by user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetString(HKEY_CURRENT_USER, kSettingsKey, "PrinterName", c.virtualPrinter);
    SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", c.targetPrinter);
    SetNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", c.showDialog);
    fs::remove(started);
    fs::remove(statistics);
    fs::remove(data / "Sparlo.log");
    fs::remove(data / "HeskWrite.cfg");
    for (const fs::path& document : OfficeDocuments()) fs::remove(document);

    EXPECT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), c.exitCode);
    const bool printed = c.exitCode == 0;
    EXPECT_EQ(OfficeDocuments().size(), printed ? 1u : 0u);
    EXPECT_EQ(fs::exists(statistics), printed);
    if (c.logged != nullptr) {
      const auto log = LogLines((data / "Sparlo.log").string());
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().rfind(c.logged, 0), 0u) << log.back();
    }
    std::vector<fs::path> pageFiles;
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.path().filename().string().rfind("_qo_", 0) == 0) pageFiles.push_back(entry.path());
    EXPECT_TRUE(pageFiles.empty());
    if (c.showDialog != 0) {  // its argument file is written just before it starts
      EXPECT_FALSE(fs::exists(data / "HeskWrite.cfg"));
      EXPECT_FALSE(fs::exists(started));
    }
    if (printed) {
      EXPECT_TRUE(fs::exists(started));
    }
    // Ended and waited for before PelnorRun ended: no process of this machine
    // root is left (Ghostscript's arguments name its argument file in it).
    EXPECT_EQ(ProcessesNaming(root.Path()), 0) << "Ghostscript left running";
  }
}

// A job that fails can be diagnosed: at log level 0 the log says where
// Ghostscript's argument file is, with what command line and in which folder
// it was started.
TEST_F(PelnorRunTest, AtLogLevelZeroTheLogSaysWhereGhostscriptsArgumentsAre) {
  fs::create_directories(root / "gs");
  testing_support::WriteFile(root / "gs/gs", "#!/bin/sh\nexit 1\n");
  fs::permissions(root / "gs/gs", fs::perms::owner_all);
  SetString(HKEY_LOCAL_MACHINE, std::string(kGhostscriptKey), "GS_DLL", root / "gs/gs");
  const fs::path data = root / "Users/tester/AppData/Roaming/Ulmer/Sparlo";
  for (int level : {2, 0}) {
    SCOPED_TRACE(level);
    SetNumber(HKEY_CURRENT_USER, kSettingsKey, "LogLevel", level);
    fs::remove(data / "Sparlo.log");
    EXPECT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 255);
    const std::string log = testing_support::ReadFile(data / "Sparlo.log");
    const std::string argumentFile = (data / "HeskWrite.cfg").string();
    const bool said = log.find("[GhostScript] Argument file: " + argumentFile + "\r\n") != std::string::npos &&
                      log.find("[GhostScript] Command line: \"" + root / "gs/gs\" @" + argumentFile) != std::string::npos &&
                      log.find("[GhostScript] Started in ") != std::string::npos;
    EXPECT_EQ(said, level == 0) << log;
    EXPECT_NE(testing_support::ReadFile(argumentFile).find(" -sDEVICE=bmp256\r\n"), std::string::npos);
  }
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

TEST_F(PelnorRunTest, ImageOutputWithoutAPictureViewerNamesTheFirstPagesFile) {
  SetString(HKEY_CURRENT_USER, kSettingsKey, "PrintOutFormat", "IMAGE");
  testing_support::WriteFile(root / "msgbox/answers", "IDNO\n");  // not the folder
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
  const fs::path data = root / "Users/tester/AppData/Roaming/Ulmer/Sparlo";
  for (const char* page : {"_qo_0001.tm_.jpg", "_qo_0002.tm_.jpg", "_qo_0003.tm_.jpg"})
    EXPECT_TRUE(fs::exists(data / page)) << page;
  const std::string boxes = testing_support::ReadFile(root / "msgbox/boxes.log");
  EXPECT_NE(boxes.find("[Tovik Sparlo] The new image file _qo_0001.tm_.jpg is located in the folder " +
                       data.string() + "/. Do you want to open this folder right now? -> 7"),
            std::string::npos)
      << boxes;
}

// PDF and image output, where no page passes through the processor, is
// booked with the pages the spooler says the job has left to print (here 3
// pages are written whatever the spooler says); without such pages the
// output is written all the same and nothing is booked.
TEST_F(PelnorRunTest, PdfAndImageOutputIsBookedWithTheJobsPagesLeftToPrint) {
  const fs::path install = root / "install";
  fs::create_directories(install);
  fs::copy_file(testing_support::BinPath("libTestStatisticsLibrary.so"), install / "libPelnorLib.so");
  SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", install.string() + "/");
  setenv("SPARLO_OPENER", "true", 1);  // the desktop's viewer: a program that does nothing
  const fs::path statistics = root / "statistics-calls.txt";
  const fs::path data = root / "Users/tester/AppData/Roaming/Ulmer/Sparlo";
  struct Case {
    const char* format;
    DWORD totalPages, pagesPrinted;
    const char* booked;  // the job row's output format and page count, or none
  } cases[] = {
      {"PDF", 7, 0, "|PDF|7|"},
      {"IMAGE", 7, 2, "|IMAGE|5|"},
      {"PDF", 0, 0, nullptr},
      {"IMAGE", 2, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.totalPages) + " " + std::to_string(c.pagesPrinted));
    SetString(HKEY_CURRENT_USER, kSettingsKey, "PrintOutFormat", c.format);
    SetNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\HeskPort", "TotalPages", c.totalPages);
    SetNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\HeskPort", "pagesPrinted", c.pagesPrinted);
    testing_support::WriteFile(root / "msgbox/answers", "IDNO\n");  // no picture viewer: not the folder
    fs::remove(statistics);
    ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), job}), 0);
    EXPECT_TRUE(fs::exists(data / (std::string("_qo_0003.tm_.") + (c.format[0] == 'P' ? "pdf" : "jpg"))));
    const std::string calls = fs::exists(statistics) ? testing_support::ReadFile(statistics) : "";
    if (c.booked == nullptr) {
      EXPECT_EQ(calls, "");
    } else {
      EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
      EXPECT_NE(calls.find(std::string("|Office") + c.booked + "50|0\n"), std::string::npos) << calls;
    }
  }
  unsetenv("SPARLO_OPENER");
}

TEST_F(PelnorRunTest, ACheckKeepsItsMicrLineOnLegalPaperAt600Dpi) {
  platform::AddTargetPrinter("Office600", root / "office600", 600);
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office600");
  SetNumber(HKEY_CURRENT_USER, kSettingsKey, "EnhancedMicrLineQuality", 1);
  SetString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\HeskPort", "PrintDocumentName", "Check Document");
  checktest::Page page;
  const checktest::Box line = checktest::AddCheck(page, mirle::kMicrCandidateRegions[0]);
  page.rects.push_back({{0.5, 5.0, 8.0, 9.0}, 0.0});  // a black block that must be thinned
  std::string check = testing_support::WriteFile(root / "check.ps", checktest::PostScript({page}));
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), check}), 0);

  std::vector<fs::path> printed;
  for (const auto& entry : fs::directory_iterator(root / "office600")) printed.push_back(entry.path());
  ASSERT_EQ(printed.size(), 1u);
  testing_support::GreyRaster original = testing_support::RasterisePage(check, 600);
  testing_support::GreyRaster output = testing_support::RasterisePage(printed[0].string(), 600);
  ASSERT_EQ(output.height, 14 * 600) << "a check on Letter is printed on Legal";
  // Natural size: bitmap pixel (x, y) is page pixel (x, y). Inside the line
  // every dot of Ghostscript's rendering is printed.
  size_t lineDots = 0;
  for (int y = int(line.top * 600); y <= int(line.bottom * 600); ++y)
    for (int x = int(line.left * 600); x <= int(line.right * 600); ++x)
      if (original.At(x, y) == 0) {
        ++lineDots;
        ASSERT_EQ(output.At(x, y), 0) << "MICR dot removed at " << x << "," << y;
      }
  EXPECT_GT(lineDots, 1000u);
  // The block elsewhere on the page loses half its dots.
  size_t black = 0, all = 0;
  for (int y = 3200; y < 5200; ++y)
    for (int x = 400; x < 4600; ++x, ++all) black += output.At(x, y) == 0;
  EXPECT_EQ(black * 2, all);
}

// Enhanced MICR quality on a tinted check: the line's dark grey characters
// print black, while the tint around and between them stays as light as it
// was (Ghostscript's palette is a colour cube: bright cyans and greens have
// low palette indices).
TEST_F(PelnorRunTest, ATintedChecksMicrLineDarkensWhileItsBackgroundStaysLight) {
  platform::AddTargetPrinter("Office600", root / "office600", 600);
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office600");
  SetNumber(HKEY_CURRENT_USER, kSettingsKey, "EnhancedMicrLineQuality", 1);
  SetString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\HeskPort", "PrintDocumentName", "Check Document");
  struct Case {
    const char* name;
    const char* tint;  // PostScript colour: bright, but of a low palette index
  } cases[] = {{"green", "0.4 0.9 0.5 setrgbcolor"}};  // more tints: InkSaving's own test
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checktest::Page page;
    page.rects.push_back({{0, 0, 8.5, 11}, 0.9});  // the tint, written below
    const checktest::Box line = checktest::AddCheck(page, mirle::kMicrCandidateRegions[0]);
    for (size_t i = 1; i < page.rects.size(); ++i) page.rects[i].grey = 0.3;  // dark grey ink
    std::string document = checktest::PostScript({page});
    document.replace(document.find("0.9000 setgray"), 14, c.tint);
    const std::string check = testing_support::WriteFile(root / "check.ps", document);
    fs::remove_all(root / "office600");
    ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("PelnorRun"), check}), 0);
    std::vector<fs::path> printed;
    for (const auto& entry : fs::directory_iterator(root / "office600")) printed.push_back(entry.path());
    ASSERT_EQ(printed.size(), 1u);
    const testing_support::GreyRaster output = testing_support::RasterisePage(printed[0].string(), 600);
    ASSERT_GT(output.width, 0);
    // Within the line's box: dots well inside a character, and dots at least
    // two pixels away from every character.
    const checktest::PixelRect box = checktest::ToPixels(line, 600);
    auto distanceToInk = [&](int x, int y) {
      int nearest = 1 << 20;
      for (size_t i = 1; i < page.rects.size(); ++i) {
        const checktest::PixelRect r = checktest::ToPixels(page.rects[i].box, 600);
        const int dx = std::max({r.left - x, 0, x - r.right}), dy = std::max({r.top - y, 0, y - r.bottom});
        const bool inside = dx == 0 && dy == 0;
        const int d = inside ? -std::min({x - r.left, r.right - x, y - r.top, r.bottom - y}) : std::max(dx, dy);
        nearest = std::min(nearest, d);
      }
      return nearest;  // negative inside a character
    };
    size_t ink = 0, inkBlack = 0, tint = 0, tintDark = 0;
    for (int y = box.top; y <= box.bottom; ++y)
      for (int x = box.left; x <= box.right; ++x) {
        const uint8_t* p = &output.rgb[(size_t(y) * output.width + x) * 3];
        const int brightness = (p[0] + p[1] + p[2]) / 3, distance = distanceToInk(x, y);
        if (distance <= -1) ++ink, inkBlack += brightness == 0;
        else if (distance >= 2) ++tint, tintDark += brightness < 128;
      }
    EXPECT_GT(ink, 1000u);
    EXPECT_EQ(inkBlack, ink) << "every dot of the characters prints black";
    EXPECT_GT(tint, 1000u);
    EXPECT_EQ(tintDark, 0u) << "the tint between the characters stays light";
  }
}

}  // namespace
