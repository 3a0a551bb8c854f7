#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "platform/gdi_dc.h"
#include "platform/spooler.h"
#include "testing/cups_scheduler.h"
#include "testing/raster.h"
#include "tools/print_command_line.h"
#include "tools_test_support.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

using testing_support::BinPath;
using testing_support::GreyRaster;

// A 24-bit BMP file; `dark` says which pixels are black, the rest are white.
// Its rows are stored bottom-up, or top-down (a negative height).
void WriteBitmap(const std::string& path, LONG width, LONG height, const std::function<bool(LONG, LONG)>& dark,
                 WORD bitCount = 24, bool topDown = false) {
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
  info->bmiColors[1] = {255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  const DWORD rowBytes = DibRowBytes(width, bitCount);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      BYTE* row = static_cast<BYTE*>(bits) + size_t(topDown ? y : height - 1 - y) * rowBytes;
      if (bitCount == 24)
        std::fill_n(row + x * 3, 3, dark(x, y) ? 0 : 255);
      else if (!dark(x, y))
        row[x / 8] |= BYTE(0x80 >> (x % 8));
    }
  platform::SaveBmpFile(bitmap, path);
  DeleteObject(bitmap);
}

bool AllBlack(LONG, LONG) { return true; }

// The PDFs a printer's folder holds.
std::vector<std::string> Pdfs(const std::string& folder) {
  std::vector<std::string> found;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".pdf") found.push_back(entry.path().string());
  return found;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
};

// Where the dark pixels of a raster lie, and their share of that box.
Box DarkBox(const GreyRaster& page, double* share = nullptr) {
  Box box;
  long dark = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      int grey = page.At(x, y);
      if (grey < 0 || grey >= 128) continue;
      ++dark;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  if (share) *share = double(dark) / (double(box.right - box.left) * (box.bottom - box.top));
  return box;
}

// A sample page of an all-black picture on Letter at 300 dpi: each band keeps
// the share of dots its level leaves, with a grey label centred beside it.
void ExpectSampleBands(const GreyRaster& page) {
  ASSERT_EQ(page.width, 2550);
  ASSERT_EQ(page.height, 3300);
  // The printable area starts a quarter inch in and is 2400 × 3150; each
  // band is 525 rows high, the label stands on its left.
  const int margin = 75, bandHeight = 525;
  const int levels[] = {0, 15, 35, 50, 65, 75};
  for (int band = 0; band < 6; ++band) {
    SCOPED_TRACE("band " + std::to_string(band));
    const int top = margin + band * bandHeight;
    long dark = 0, all = 0, labelPixels = 0, labelTop = 1 << 30, labelBottom = -1;
    for (int y = top + 5; y < top + bandHeight - 5; ++y) {
      for (int x = margin + 100; x < margin + 2400 - 5; ++x, ++all) {
        int grey = page.At(x, y);
        dark += grey >= 0 && grey < 128;
      }
      for (int x = margin; x < margin + 90; ++x) {
        if (page.At(x, y) != 128) continue;
        ++labelPixels;
        labelTop = std::min<long>(labelTop, y);
        labelBottom = std::max<long>(labelBottom, y);
      }
    }
    EXPECT_NEAR(double(dark) / all, 1.0 - levels[band] / 100.0, 0.02);
    EXPECT_GT(labelPixels, 500);
    EXPECT_NEAR((labelTop + labelBottom) / 2.0, top + bandHeight / 2.0, 12);
  }
}

class PelnorPrintTest : public tools_test::ToolsTest {
 protected:
  // A PDF printer of the machine root that prints at `dpi`.
  std::string AddPrinter(const std::string& name, int dpi) {
    std::string folder = root / ("out/" + name);
    platform::AddTargetPrinter(name, folder, dpi);
    return folder;
  }

  // A printer whose device cannot stretch DIBs onto the page.
  void AddPrinterWithoutStretchDib(const std::string& name) {
    std::string driverName = "Plain Raster", file = "PlainRaster.dll", data = "PlainRaster.dat";
    DRIVER_INFO_3A driver{3, driverName.data(), nullptr, file.data(), data.data(), file.data(),
                          nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(AddPrinterDriverExA(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0));
    platform::DeviceDescription device = platform::GenericPdfDevice(300);
    device.rasterCaps &= ~RC_STRETCHDIB;
    platform::WriteDriverDevice(driverName, device);
    std::string printerName = name, port = root / "out/plain/";
    fs::create_directories(port);
    PRINTER_INFO_2A info{};
    info.pPrinterName = printerName.data();
    info.pPortName = port.data();
    info.pDriverName = driverName.data();
    HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
  }

  int Print(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> argv{BinPath("PelnorPrint")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv, output);
  }
};

TEST_F(PelnorPrintTest, LinesWithoutAnActionGetTheUsageTextAndMinusOne) {
  const std::string bitmap = root / "page.bmp";
  WriteBitmap(bitmap, 8, 8, AllBlack);
  const std::string folder = AddPrinter("Office", 100);
  const std::vector<std::vector<std::string>> lines = {
      {}, {"Office", bitmap}, {"Office", bitmap, "0"}, {"Office", bitmap, "dpi"}, {"Office", bitmap, "300", "x", "y"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    std::string output;
    EXPECT_EQ(Print(line, &output), 255);  // -1
    EXPECT_EQ(output, kPrintUsageText);
    EXPECT_EQ(output.rfind("\nPelnorPrint - A Bitmap Printing Program\n\nUsage: PelnorPrint [-sample "
                           "[<PrinterName>]| <PrinterName> <BitmapFileName> <BitmapRes> [-noscale]]\n",
                           0),
              0u);
  }
  EXPECT_TRUE(Pdfs(folder).empty());
  EXPECT_EQ(MessageBoxes(), "");
}

TEST_F(PelnorPrintTest, SamplePageBandsAreThinnedEachByItsOwnLevel) {
  const std::string folder = AddPrinter("Sample Target", 300);
  SetSetting("TargetPrinterName", "Sample Target");
  SetSetting("SavingsPercentage", 35);  // the bands set their own levels
  // An all-black picture about the size of a band, so that each band's share
  // of dots is the share its level keeps.
  WriteBitmap(installDir + "Sample.bmp", 2330, 525, AllBlack);

  ASSERT_EQ(Print({"-SAMPLE"}), 0);
  auto pdfs = Pdfs(folder);
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_NE(pdfs[0].find("Sample Page"), std::string::npos);
  ExpectSampleBands(testing_support::RasterisePage(pdfs[0], 300));
}

// The same page on a printer of the system's print service: it arrives there
// as the print service's device gets it, its bands thinned dot for dot.
TEST_F(PelnorPrintTest, SamplePageReachesAPrinterOfThePrintService) {
  testing_support::CupsScheduler cups;
  testing_support::CaptureQueueOptions office;
  office.device = platform::GenericPdfDevice(300);
  cups.AddCaptureQueue("Office_Laser", office);
  WriteBitmap(installDir + "Sample.bmp", 2330, 525, AllBlack);

  ASSERT_EQ(Print({"-sample", "Office_Laser"}), 0);
  const auto jobs = cups.CapturedJobs("Office_Laser");
  ASSERT_EQ(jobs.size(), 1u) << cups.ErrorLog();
  EXPECT_EQ(jobs.begin()->second.title, "Sample Page");
  const std::string captured = testing_support::WriteFile(root / "captured.ps", jobs.begin()->second.document);
  ExpectSampleBands(testing_support::RasterisePage(captured, 300));
  EXPECT_EQ(MessageBoxes(), "");
}

TEST_F(PelnorPrintTest, SamplePageGoesToTheNamedPrinterWithTheBuiltPicture) {
  const std::string settingsFolder = AddPrinter("Settings Target", 300);
  const std::string namedFolder = AddPrinter("Named Target", 300);
  SetSetting("TargetPrinterName", "Settings Target");
  fs::copy_file(BinPath("Sample.bmp"), installDir + "Sample.bmp");
  HBITMAP sample = platform::LoadBmpFile(installDir + "Sample.bmp");
  BITMAP description{};
  ASSERT_NE(GetObjectA(sample, sizeof description, &description), 0);
  EXPECT_EQ(description.bmWidth, 2330);
  EXPECT_EQ(description.bmHeight, 525);
  DeleteObject(sample);

  ASSERT_EQ(Print({"-sample", "Named Target"}), 0);
  EXPECT_EQ(Pdfs(namedFolder).size(), 1u);
  EXPECT_TRUE(Pdfs(settingsFolder).empty());
  EXPECT_EQ(MessageBoxes(), "");
}

TEST_F(PelnorPrintTest, BitmapFilesAreFittedOrAtNaturalSizeAndCentred) {
  // 100 dpi, Letter: the printable area is 800 × 1050 from (25, 25).
  const std::string folder = AddPrinter("Bitmap Target", 100);
  const std::string black = root / "black.bmp", stripe = root / "stripe.bmp";
  WriteBitmap(black, 100, 60, AllBlack);
  WriteBitmap(stripe, 100, 60, [](LONG x, LONG) { return x < 10; });
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int savings;
    Box dark;
    double share;
  } cases[] = {
      // 200 × 120 at 50 dpi: fits, centred at (300, 465); half of it thinned away.
      {"centred", {"Bitmap Target", black, "50"}, 50, {325, 490, 525, 610}, 0.5},
      // 1000 × 600 at 10 dpi is too wide: squeezed across only, the stripe 80 wide.
      {"fitted", {"Bitmap Target", stripe, "10"}, 0, {25, 250, 105, 850}, 1.0},
      // -noscale keeps 1000 × 600 from the left edge: the stripe 100 wide.
      {"natural", {"Bitmap Target", stripe, "10", "-NOSCALE"}, 0, {25, 250, 125, 850}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("SavingsPercentage", c.savings);
    ASSERT_EQ(Print(c.arguments), 0);
    auto pdfs = Pdfs(folder);
    ASSERT_EQ(pdfs.size(), 1u);
    GreyRaster page = testing_support::RasterisePage(pdfs[0], 100);
    fs::remove(pdfs[0]);
    ASSERT_EQ(page.width, 850);
    double share = 0;
    Box box = DarkBox(page, &share);
    EXPECT_EQ(box.left, c.dark.left);
    EXPECT_EQ(box.top, c.dark.top);
    EXPECT_EQ(box.right, c.dark.right);
    EXPECT_EQ(box.bottom, c.dark.bottom);
    EXPECT_NEAR(share, c.share, 0.01);
  }
  EXPECT_EQ(MessageBoxes(), "");
}

// A bitmap whose rows are stored top-down prints the right way up, as the
// same picture stored bottom-up does.
TEST_F(PelnorPrintTest, TopDownBitmapsPrintTheRightWayUp) {
  const std::string folder = AddPrinter("Bitmap Target", 100);
  SetSetting("SavingsPercentage", 0);
  auto topBand = [](LONG, LONG y) { return y < 10; };
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const std::string file = root / "band.bmp";
    WriteBitmap(file, 50, 30, topBand, 24, topDown);
    ASSERT_EQ(Print({"Bitmap Target", file, "10", "-noscale"}), 0);
    auto pdfs = Pdfs(folder);
    ASSERT_EQ(pdfs.size(), 1u);
    GreyRaster page = testing_support::RasterisePage(pdfs[0], 100);
    fs::remove(pdfs[0]);
    double share = 0;
    const Box box = DarkBox(page, &share);
    // 500 × 300 device pixels centred on the printable area: the band is its top third.
    EXPECT_EQ(box.left, 175);
    EXPECT_EQ(box.top, 400);
    EXPECT_EQ(box.right, 675);
    EXPECT_EQ(box.bottom, 500);
    EXPECT_NEAR(share, 1.0, 0.01);
  }
  EXPECT_EQ(MessageBoxes(), "");
}

TEST_F(PelnorPrintTest, FailuresAreShownInBoxesAndEndTheRunWithOne) {
  const std::string folder = AddPrinter("Office", 100);
  AddPrinterWithoutStretchDib("Plain");
  SetSetting("SavingsPercentage", 50);
  const std::string good = root / "good.bmp", mono = root / "mono.bmp", text = root / "text.bmp";
  WriteBitmap(good, 8, 8, AllBlack);
  WriteBitmap(mono, 16, 16, [](LONG x, LONG y) { return (x + y) % 2 == 0; }, 1);
  testing_support::WriteFile(text, "no bitmap at all");
  struct Case {
    std::vector<std::string> arguments;
    bool withSample;
    std::string box;
  } cases[] = {
      {{"-sample", "Office"}, false, installDir + "Sample.bmp not found!"},
      {{"-sample", "Nowhere"}, true, "Printer Nowhere not found!"},
      {{"-sample", "Plain"}, true, "Printer Plain is not supported!"},
      {{"Nowhere", good, "300"}, false, "Printer Nowhere not found!"},
      {{"Office", root / "missing.bmp", "300"}, false, root / "missing.bmp not found!"},
      {{"Office", text, "300"}, false, text + " not found!"},
      // The ink saving cannot thin one bit per pixel: not printed unthinned.
      {{"Office", mono, "300"}, false, "Invalid or not supported bitmap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    if (c.withSample) WriteBitmap(installDir + "Sample.bmp", 64, 16, AllBlack);
    fs::remove(root / "msgbox/boxes.log");
    EXPECT_EQ(Print(c.arguments), 1);
    EXPECT_EQ(MessageBoxes(), "[Sparlo] " + c.box + " -> 1\n");
    fs::remove(installDir + "Sample.bmp");
  }
  EXPECT_TRUE(Pdfs(folder).empty());
}

}  // namespace
