// The print service's queues in the platform's printer list: beside the
// registry's folder printers, with their papers, printable areas,
// resolutions and colour; never the virtual printer's own queue; nothing
// when the scheduler is out of reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/cups/destinations.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using namespace win;
using testing_support::CupsScheduler;

namespace {

struct Listed {
  std::string name, port, driver, comment;
  DWORD attributes = 0;
  DEVMODEA devMode{};
  bool hasDevMode = false;
};

std::vector<Listed> ListPrinters() {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) << GetLastError();
  std::vector<Listed> out;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    Listed l{info[i].pPrinterName, info[i].pPortName ? info[i].pPortName : "",
             info[i].pDriverName ? info[i].pDriverName : "", info[i].pComment ? info[i].pComment : "",
             info[i].Attributes};
    if (info[i].pDevMode != nullptr) l.devMode = *info[i].pDevMode, l.hasDevMode = true;
    out.push_back(l);
  }
  return out;
}

const Listed* Find(const std::vector<Listed>& printers, const std::string& name) {
  for (const auto& p : printers)
    if (p.name == name) return &p;
  return nullptr;
}

// A device unlike the generic one: A4 first, its own printable areas, two
// resolutions with 300 dpi the default, black and white.
platform::DeviceDescription OfficeDevice() {
  platform::DeviceDescription d = platform::GenericPdfDevice(300);
  d.resolutions = {300, 600};
  d.papers = {*platform::PaperNamed("A4"), *platform::PaperNamed("Letter"), *platform::PaperNamed("Legal")};
  d.marginLeft = d.marginRight = 167;  // 12 pt
  d.marginTop = d.marginBottom = 167;
  d.paperMargins[DMPAPER_LETTER] = platform::PaperMargins{250, 500, 250, 1000};  // 18, 36, 18, 72 pt
  d.devMode.dmColor = DMCOLOR_MONOCHROME;
  return d;
}

class PrintServicePrinters : public testing_support::MachineRootTest {
 protected:
  void SetUp() override { platform::AddTargetPrinter("Folder Printer", root / "out", 600); }
};

TEST_F(PrintServicePrinters, StandBesideTheFolderPrintersWithTheirOwnDevices) {
  CupsScheduler cups;
  testing_support::CaptureQueueOptions office;
  office.device = OfficeDevice();
  office.info = "Office laser";
  cups.AddCaptureQueue("Office", office);
  cups.AddCaptureQueue("Capture");
  // The virtual printer's own queue is no printer to print on.
  cups.AddRawQueue("Tovik_Sparlo", "tovik-sparlo:/");

  const auto printers = ListPrinters();
  ASSERT_EQ(printers.size(), 3u);
  EXPECT_EQ(printers[0].name, "Folder Printer");
  const Listed* listed = Find(printers, "Office");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->port, "capture:" + cups.CaptureFolder("Office"));
  EXPECT_EQ(listed->driver, "Capture Printer");
  EXPECT_EQ(listed->comment, "Office laser");
  ASSERT_TRUE(listed->hasDevMode);
  EXPECT_EQ(listed->devMode.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(listed->devMode.dmPrintQuality, 300);
  EXPECT_EQ(listed->devMode.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(listed->devMode.dmDeviceName)), "Office");
  EXPECT_NE(Find(printers, "Capture"), nullptr);
  EXPECT_EQ(Find(printers, "Tovik_Sparlo"), nullptr);

  // A DC sees the paper chosen with its own printable area, at the
  // resolution chosen.
  struct Case {
    SHORT paper;
    SHORT quality;
    int dpi, width, height, offsetX, offsetY, printableHeight;
  };
  const Case cases[] = {
      {0, 0, 300, 2480, 3508, 50, 50, 3408},                  // A4, 12 pt all round
      {DMPAPER_LETTER, 600, 600, 5100, 6600, 150, 300, 5700},  // 18 pt a side, 36 top, 72 bottom
      {DMPAPER_LEGAL, 300, 300, 2550, 4200, 50, 50, 4100},
  };
  for (const Case& c : cases) {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    if (c.paper != 0) dm.dmFields |= DM_PAPERSIZE, dm.dmPaperSize = c.paper;
    if (c.quality != 0) dm.dmFields |= DM_PRINTQUALITY, dm.dmPrintQuality = c.quality;
    HDC dc = CreateDCA(nullptr, "Office", nullptr, &dm);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.offsetX) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), c.offsetY) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.printableHeight) << c.paper;
    DeleteDC(dc);
  }

  // The papers as a driver lists them.
  ASSERT_EQ(DeviceCapabilitiesA("Office", nullptr, DC_PAPERS, nullptr, nullptr), 3);
  char names[3][64];
  ASSERT_EQ(DeviceCapabilitiesA("Office", nullptr, DC_PAPERNAMES, names[0], nullptr), 3);
  EXPECT_STREQ(names[0], "A4");
  EXPECT_STREQ(names[1], "Letter");
  EXPECT_STREQ(names[2], "Legal");

  // Level 5 gives the port; DocumentProperties the destination's defaults.
  HANDLE printer = nullptr;
  std::string name = "office";  // names compare without case
  ASSERT_TRUE(OpenPrinterA(name.data(), &printer, nullptr)) << GetLastError();
  DWORD needed = 0;
  GetPrinterA(printer, 5, nullptr, 0, &needed);
  std::vector<BYTE> info5(needed);
  ASSERT_TRUE(GetPrinterA(printer, 5, info5.data(), needed, &needed));
  EXPECT_EQ(std::string(reinterpret_cast<PRINTER_INFO_5A*>(info5.data())->pPortName),
            "capture:" + cups.CaptureFolder("Office"));
  DEVMODEA settings{};
  EXPECT_EQ(DocumentPropertiesA(nullptr, printer, name.data(), &settings, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(settings.dmPaperSize, DMPAPER_A4);
  ClosePrinter(printer);
}

TEST_F(PrintServicePrinters, AreChangedOnlyInThePrintService) {
  CupsScheduler cups;
  cups.AddCaptureQueue("Capture");
  std::string name = "Capture";
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(name.data(), &printer, &all)) << GetLastError();
  EXPECT_FALSE(SetPrinterA(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  std::string document = "raw", datatype = "RAW";
  DOC_INFO_1A doc{document.data(), nullptr, datatype.data()};
  EXPECT_EQ(StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  ClosePrinter(printer);
  EXPECT_EQ(platform::cups::ListDestinations().size(), 1u);
  // A registry printer cannot take a name the print service has.
  EXPECT_THROW(platform::AddTargetPrinter("CAPTURE", root / "other"), std::runtime_error);
}

TEST_F(PrintServicePrinters, TheDefaultIsTheUsersChoiceElseThePrintServices) {
  CupsScheduler cups;
  testing_support::CaptureQueueOptions options;
  options.isDefault = true;
  cups.AddCaptureQueue("Capture", options);
  auto defaultPrinter = [] {
    char name[256] = {};
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string("none: ") + std::to_string(GetLastError());
  };
  EXPECT_EQ(defaultPrinter(), "Capture");
  const Listed* capture = nullptr;
  const auto printers = ListPrinters();
  capture = Find(printers, "Capture");
  ASSERT_NE(capture, nullptr);
  EXPECT_NE(capture->attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
  ASSERT_TRUE(SetDefaultPrinterA("Folder Printer"));
  EXPECT_EQ(defaultPrinter(), "Folder Printer");
  ASSERT_TRUE(SetDefaultPrinterA("Capture"));
  EXPECT_EQ(defaultPrinter(), "Capture");
}

// Without a scheduler the folder printers remain, a printer the registry
// does not have is one the print service cannot be asked about, and the
// spool tool says once why the print service's are missing.
TEST_F(PrintServicePrinters, AnUnreachableSchedulerLeavesTheFolderPrinters) {
  const auto printers = ListPrinters();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, "Folder Printer");
  std::string name = "Nowhere";
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterA(name.data(), &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  const std::string output = root / "printers.txt";
  EXPECT_EQ(testing_support::RunProgram({testing_support::BinPath("spool"), "printers"}, "", output, true), 0);
  const std::string text = testing_support::ReadFile(output);
  EXPECT_NE(text.find("Folder Printer\t"), std::string::npos) << text;
  const std::string line = "the print service's printers are unavailable";
  std::size_t said = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << text;
}

}  // namespace
