// The spooler in one process: target printers and their PDFs, settings,
// printer records, monitor hosting, raw jobs through a monitor, drivers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi_device.h"
#include "platform/spooler.h"
#include "../src/spooler_jobs.h"  // a record as another program may have left it
#include "../src/spooler_monitor_host.h"  // the folder ports' own monitor
#include "spooler_test_support.h"
#include "testing/file_size_limit.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using namespace win;
using spooler_test::Count;
using spooler_test::MonitorLog;
using testing_support::MachineRootTest;

namespace {

class SpoolerTest : public MachineRootTest {
 protected:
  void TearDown() override {
    if (!otherFileSystem_.empty()) std::filesystem::remove_all(otherFileSystem_);
  }

  std::string Folder() { return root / "out"; }

  // A folder on another file system than the spool folder's (the system's
  // shared memory), where a document cannot be a second name of its spool
  // file; empty where the machine has none.
  std::string OtherFileSystemFolder() {
    struct stat shm {}, spool {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(platform::SpoolFolder().c_str(), &spool) != 0 ||
        shm.st_dev == spool.st_dev)
      return {};
    char folder[] = "/dev/shm/sparlo-out-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    otherFileSystem_ = folder;
    return otherFileSystem_ + "/out";
  }

  // Prints `data` as one raw document on the printer; false when it did not print.
  bool PrintRaw(HANDLE printer, std::string document, const std::string& data) {
    DOC_INFO_1A doc{document.data(), nullptr, nullptr};
    if (StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) return false;
    DWORD written = 0;
    if (!WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written)) return false;
    return EndDocPrinter(printer) != FALSE;
  }

  HANDLE Open(const std::string& printer, DWORD access = PRINTER_ACCESS_USE, DEVMODEA* devMode = nullptr) {
    std::string name = printer;
    PRINTER_DEFAULTSA defaults{nullptr, devMode, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterA(name.data(), &h, &defaults)) << GetLastError();
    return h;
  }

  // The level-2 record of a printer, with the buffer its strings live in.
  std::vector<BYTE> Info2(HANDLE printer) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterA(printer, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterA(printer, 2, buffer.data(), needed, &needed));
    return buffer;
  }

 private:
  std::string otherFileSystem_;
};

// The end-to-end form of the printing promise: a 300-dpi target printer
// prints a bitmap 1:1 into a PDF in its folder that Ghostscript renders at
// 300 dpi with exactly the bitmap's pixels.
TEST_F(SpoolerTest, ATargetPrinterPutsAnExactPdfIntoItsFolder) {
  platform::AddTargetPrinter("Target", Folder(), 300);
  HDC dc = CreateDCA("WINSPOOL", "Target", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550);

  constexpr int kWidth = 64, kHeight = 48;
  gdi_test::Info info = gdi_test::MakeInfo(kWidth, -kHeight, 8);  // top-down this time
  gdi_test::GreyTable(info);
  std::vector<BYTE> bits(kWidth * kHeight);
  std::mt19937 random(3);
  for (auto& b : bits) b = random() % 2 ? 0 : 255;
  DOCINFOA doc{sizeof(DOCINFOA), "Page", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_EQ(StretchDIBits(dc, 10, 20, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(), info.get(),
                          DIB_RGB_COLORS, SRCCOPY),
            kHeight);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  const std::string expected = std::to_string(job) + "-Page.pdf";
  ASSERT_EQ(spooler_test::FilesIn(Folder()), std::vector<std::string>{expected});
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
  testing_support::GreyRaster page = testing_support::RasterisePage(Folder() + "/" + expected, 300);
  ASSERT_EQ(page.width, 2550);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) wrong += page.At(75 + 10 + x, 75 + 20 + y) != bits[y * kWidth + x];
  EXPECT_EQ(wrong, 0);
}

TEST_F(SpoolerTest, DocumentPropertiesMergesOnlyTheFieldsNamedInDmFields) {
  platform::AddTargetPrinter("Target", Folder());
  HANDLE printer = Open("Target");
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, nullptr, nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEA)));
  DEVMODEA current{};
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, nullptr, &current, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_STREQ(reinterpret_cast<const char*>(current.dmDeviceName), "Target");
  EXPECT_EQ(current.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(current.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(current.dmPrintQuality, 600);
  EXPECT_TRUE(current.dmFields & DM_COPIES);

  DEVMODEA asked = gdi_test::DevMode(DM_ORIENTATION | DM_COPIES);
  asked.dmOrientation = DMORIENT_LANDSCAPE;
  asked.dmCopies = 3;
  asked.dmPaperSize = DMPAPER_LEGAL;  // not named: stays Letter
  asked.dmPrintQuality = 300;         // not named: stays 600
  DEVMODEA merged{};
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, nullptr, &merged, &asked, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(merged.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(merged.dmCopies, 3);
  EXPECT_EQ(merged.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(merged.dmPrintQuality, 600);
  EXPECT_EQ(merged.dmFields, current.dmFields);  // the driver's list, not the caller's

  // A field the driver does not list keeps its value whatever is asked.
  platform::DeviceDescription device = platform::GenericPdfDevice();
  device.devMode.dmFields &= ~DM_COPIES;
  platform::WriteDriverDevice(platform::kGenericPdfDriver, device);
  HKEY own = nullptr;  // the printer's own description would win over the driver's
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Target", 0, KEY_ALL_ACCESS,
                &own);
  ASSERT_EQ(RegDeleteTreeA(own, "PrinterDriverData"), 0);
  RegCloseKey(own);
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, nullptr, &merged, &asked, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(merged.dmCopies, 1);  // the driver's own value
  EXPECT_EQ(merged.dmOrientation, DMORIENT_LANDSCAPE);

  // Nothing of it reached the printer's stored settings.
  std::vector<BYTE> info = Info2(printer);
  const DEVMODEA* stored = reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->dmOrientation, DMORIENT_PORTRAIT);
  DEVMODEA broken = gdi_test::DevMode(DM_ORIENTATION);
  broken.dmSize = 10;
  EXPECT_LT(DocumentPropertiesA(nullptr, printer, nullptr, &merged, &broken, DM_IN_BUFFER | DM_OUT_BUFFER), 0);
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, ADcsSettingsReachItsJobButNeverThePrintersDefaults) {
  platform::AddTargetPrinter("Target", Folder(), 300);
  HANDLE printer = Open("Target", PRINTER_ALL_ACCESS);
  std::vector<BYTE> info = Info2(printer);
  auto* p2 = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
  p2->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  ASSERT_TRUE(SetPrinterA(printer, 2, info.data(), 0));

  DEVMODEA landscape = gdi_test::DevMode(DM_ORIENTATION);
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = CreateDCA(nullptr, "Target", nullptr, &landscape);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3300);
  DEVMODEA legal = gdi_test::DevMode(DM_PAPERSIZE | DM_ORIENTATION);
  legal.dmPaperSize = DMPAPER_LEGAL;
  legal.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(ResetDCA(dc, &legal), dc);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4200);
  DOCINFOA doc{sizeof(DOCINFOA), "Wide", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  // The printer still holds its own settings; a new DC starts from them.
  info = Info2(printer);
  const DEVMODEA* stored = reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode;
  EXPECT_EQ(stored->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(stored->dmPaperSize, DMPAPER_LETTER);
  HDC fresh = CreateDCA(nullptr, "Target", nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(fresh, PHYSICALWIDTH), 2550);
  DeleteDC(fresh);

  // The kept job carries the DC's settings and its page count.
  DWORD needed = 0;
  GetJobA(printer, static_cast<DWORD>(job), 2, nullptr, 0, &needed);
  std::vector<BYTE> jobInfo(needed);
  ASSERT_TRUE(GetJobA(printer, static_cast<DWORD>(job), 2, jobInfo.data(), needed, &needed));
  const auto* j = reinterpret_cast<const JOB_INFO_2A*>(jobInfo.data());
  ASSERT_NE(j->pDevMode, nullptr);
  EXPECT_EQ(j->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(j->pDevMode->dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(j->TotalPages, 1u);
  EXPECT_TRUE(j->Status & JOB_STATUS_PRINTED);
  EXPECT_STREQ(j->pUserName, "tester");
  testing_support::GreyRaster page = testing_support::RasterisePage(Folder() + "/" + std::to_string(job) + "-Wide.pdf", 72);
  EXPECT_EQ(page.width, 1008);  // Legal, turned
  EXPECT_EQ(page.height, 612);
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, PrintersLiveInTheRegistryAndComeOutWithTwoCalls) {
  platform::AddTargetPrinter("One", Folder() + "/one");
  platform::AddTargetPrinter("Two", Folder() + "/two");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Two", 0, KEY_READ,
                          &key),
            0);
  char port[300] = {};
  DWORD size = sizeof(port);
  ASSERT_EQ(RegQueryValueExA(key, "Port", nullptr, nullptr, reinterpret_cast<LPBYTE>(port), &size), 0);
  EXPECT_EQ(std::string(port), Folder() + "/two/");
  RegCloseKey(key);

  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    EXPECT_GE(reinterpret_cast<const BYTE*>(printers[i].pPortName), buffer.data());
    EXPECT_LT(reinterpret_cast<const BYTE*>(printers[i].pPortName), buffer.data() + needed);
    EXPECT_STREQ(printers[i].pDriverName, platform::kGenericPdfDriver);
  }

  // Changing a printer takes administrative access.
  HANDLE user = Open("One");
  HANDLE admin = Open("One", PRINTER_ALL_ACCESS);
  std::vector<BYTE> info = Info2(admin);
  reinterpret_cast<PRINTER_INFO_2A*>(info.data())->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  EXPECT_FALSE(SetPrinterA(user, 2, info.data(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetPrinterA(admin, 2, info.data(), 0));
  GetPrinterA(user, 5, nullptr, 0, &needed);
  std::vector<BYTE> five(needed);
  ASSERT_TRUE(GetPrinterA(user, 5, five.data(), needed, &needed));
  const auto* p5 = reinterpret_cast<const PRINTER_INFO_5A*>(five.data());
  EXPECT_EQ(std::string(p5->pPortName), Folder() + "/one/");
  EXPECT_TRUE(p5->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);

  ASSERT_TRUE(SetDefaultPrinterA("Two"));
  char name[64];
  size = sizeof(name);
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "Two");
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(DeletePrinter(admin));
  ClosePrinter(user);
  ClosePrinter(admin);
  // Only the print service could have it now, and there is none here.
  std::string gone = "One";
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterA(gone.data(), &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST_F(SpoolerTest, AddPrinterRefusesWhatIsNotThere) {
  platform::AddTargetPrinter("Target", Folder());
  struct Case {
    const char* name;
    const char* port;
    const char* driver;
    const char* datatype;
    DWORD error;
  };
  const std::string folderPort = Folder() + "/";
  const Case cases[] = {
      {"New", "NOWHERE:", platform::kGenericPdfDriver, nullptr, ERROR_UNKNOWN_PORT},
      {"New", folderPort.c_str(), "No Such Driver", nullptr, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"target", folderPort.c_str(), platform::kGenericPdfDriver, nullptr, ERROR_PRINTER_ALREADY_EXISTS},
      {"a,b", folderPort.c_str(), platform::kGenericPdfDriver, nullptr, ERROR_INVALID_PRINTER_NAME},
      {"", folderPort.c_str(), platform::kGenericPdfDriver, nullptr, ERROR_INVALID_PRINTER_NAME},
      {"New", folderPort.c_str(), platform::kGenericPdfDriver, "EMF 9", ERROR_INVALID_DATATYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" on ") + c.port);
    std::string name = c.name, port = c.port, driver = c.driver, datatype = c.datatype ? c.datatype : "";
    PRINTER_INFO_2A info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pDatatype = c.datatype ? datatype.data() : nullptr;
    EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(SpoolerTest, AMonitorIsHostedWithItsRegistryRootAndServesItsPorts) {
  ASSERT_TRUE(spooler_test::AddTestMonitor()) << GetLastError();
  EXPECT_NE(MonitorLog().find("InitializeMonitorEx SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Test Monitor"),
            std::string::npos);
  EXPECT_FALSE(spooler_test::AddTestMonitor());
  EXPECT_EQ(GetLastError(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  // A library without InitializeMonitorEx is no monitor and is not added.
  std::string bogus = "Bogus", library = testing_support::BinPath("libSparloPlatform.so");
  MONITOR_INFO_2A info{bogus.data(), nullptr, library.data()};
  EXPECT_FALSE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINT_MONITOR);

  DWORD needed = 0, returned = 0;
  EnumMonitorsA(nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> monitors(needed);
  ASSERT_TRUE(EnumMonitorsA(nullptr, 2, monitors.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);  // the built-in folder-port monitor and ours
  EXPECT_STREQ(reinterpret_cast<MONITOR_INFO_2A*>(monitors.data())[0].pName, platform::kLocalPortMonitor);
  EXPECT_STREQ(reinterpret_cast<MONITOR_INFO_2A*>(monitors.data())[1].pName, "Test Monitor");

  std::string monitorName = "Test Monitor", port = "TEST1:";
  ASSERT_TRUE(AddPortA(nullptr, nullptr, monitorName.data()));  // the monitor makes TEST1:
  ASSERT_TRUE(ConfigurePortA(nullptr, nullptr, port.data()));
  EnumPortsA(nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> ports(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 2, ports.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_STREQ(reinterpret_cast<PORT_INFO_2A*>(ports.data())[0].pPortName, "TEST1:");
  EXPECT_STREQ(reinterpret_cast<PORT_INFO_2A*>(ports.data())[0].pMonitorName, "Test Monitor");
  const std::string log = MonitorLog();
  EXPECT_NE(log.find("AddPort Test Monitor"), std::string::npos);
  EXPECT_NE(log.find("ConfigurePort TEST1:"), std::string::npos);

  HANDLE printer = spooler_test::AddPrinterOn("Captured", "TEST1:");
  ASSERT_NE(printer, nullptr) << GetLastError();
  EXPECT_FALSE(DeleteMonitorA(nullptr, nullptr, monitorName.data()));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_MONITOR_IN_USE);
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  ASSERT_TRUE(DeletePortA(nullptr, nullptr, port.data()));
  EXPECT_NE(MonitorLog().find("DeletePort TEST1:"), std::string::npos);
  ASSERT_TRUE(DeleteMonitorA(nullptr, nullptr, monitorName.data()));
}

TEST_F(SpoolerTest, ARawJobGoesThroughThePortOperationsOfItsMonitor) {
  ASSERT_NO_FATAL_FAILURE(spooler_test::AddMonitoredPrinter("Captured", "TEST:"));

  DEVMODEA landscape = gdi_test::DevMode(DM_ORIENTATION);
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  HANDLE printer = Open("Captured", PRINTER_ACCESS_USE, &landscape);
  std::string document = "Report", datatype = "RAW";
  DOC_INFO_1A doc{document.data(), nullptr, datatype.data()};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_GT(job, 0u);
  DWORD needed = 0;
  GetJobA(printer, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetJobA(printer, job, 1, info.data(), needed, &needed));
  const auto* j1 = reinterpret_cast<const JOB_INFO_1A*>(info.data());
  EXPECT_TRUE(j1->Status & JOB_STATUS_SPOOLING);
  EXPECT_STREQ(j1->pDocument, "Report");
  EXPECT_EQ(j1->Position, 1u);

  std::string data(200 * 1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written));
  EXPECT_EQ(written, data.size());
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();  // the monitor cancels it at its end, as it should
  ClosePrinter(printer);

  EXPECT_EQ(testing_support::ReadFile(root / ("testmonitor-" + std::to_string(job) + ".out")), data);
  const std::string log = MonitorLog();
  EXPECT_NE(log.find("OpenPort TEST:"), std::string::npos);
  EXPECT_NE(log.find("StartDocPort Captured " + std::to_string(job) +
                     " level=1 doc=Report user=tester document=Report orientation=2"),
            std::string::npos)
      << log;
  EXPECT_EQ(Count(log, "WritePort "), 4);  // blocks of 64 KiB
  EXPECT_LT(log.find("EndDocPort"), log.find("ClosePort TEST:"));
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
}

TEST_F(SpoolerTest, JobsTakeNewNamesAndACancelWhileSpoolingEndsTheDocument) {
  platform::AddTargetPrinter("Target", Folder());
  HANDLE printer = Open("Target");
  std::string document = "First";
  DOC_INFO_1A doc{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_GT(job, 0u);
  std::string user = "someone", renamed = "Renamed";
  JOB_INFO_1A change{};
  change.pUserName = user.data();
  change.pDocument = renamed.data();
  change.Status = JOB_STATUS_ERROR | JOB_STATUS_PRINTED;  // only the error is the caller's to set
  ASSERT_TRUE(SetJobA(printer, job, 1, reinterpret_cast<LPBYTE>(&change), 0));
  DWORD needed = 0, returned = 0;
  EnumJobsA(printer, 0, 10, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> jobs(needed);
  ASSERT_TRUE(EnumJobsA(printer, 0, 10, 2, jobs.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  const auto* j = reinterpret_cast<const JOB_INFO_2A*>(jobs.data());
  EXPECT_STREQ(j->pUserName, "someone");
  EXPECT_STREQ(j->pDocument, "Renamed");
  EXPECT_TRUE(j->Status & JOB_STATUS_ERROR);
  EXPECT_FALSE(j->Status & JOB_STATUS_PRINTED);

  ASSERT_TRUE(SetJobA(printer, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(std::filesystem::exists(platform::SpoolFolder() + "/0000" + std::to_string(job) + ".SPL"));
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
  EXPECT_FALSE(SetJobA(printer, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(spooler_test::FilesIn(Folder()).empty());
  ClosePrinter(printer);
}

// A DC's document whose job is cancelled at the printer stops reaching it:
// the DC says so as soon as its bytes are refused, and EndDoc fails with the
// cancel, whatever last error another call left meanwhile.
TEST_F(SpoolerTest, ADcsDocumentWhoseJobIsCancelledEndsWithTheCancel) {
  platform::AddTargetPrinter("Target", Folder(), 300);
  HDC dc = CreateDCA(nullptr, "Target", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "Long", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  // Noise: more than the spooler takes between two looks for a cancel.
  constexpr int kSide = 1500;
  gdi_test::Info info = gdi_test::MakeInfo(kSide, kSide, 8);
  gdi_test::GreyTable(info);
  std::vector<BYTE> bits(kSide * kSide);
  std::mt19937 random(5);
  for (auto& b : bits) b = static_cast<BYTE>(random());
  auto page = [&] {
    StartPage(dc);
    StretchDIBits(dc, 0, 0, kSide, kSide, 0, 0, kSide, kSide, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
    return EndPage(dc);
  };
  EXPECT_GT(page(), 0);
  EXPECT_EQ(platform::PrintDocumentError(dc), ERROR_SUCCESS);
  HANDLE printer = Open("Target");
  ASSERT_TRUE(SetJobA(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_CANCEL));
  ClosePrinter(printer);
  for (int i = 0; i < 3 && platform::PrintDocumentError(dc) == ERROR_SUCCESS; ++i) page();
  EXPECT_EQ(platform::PrintDocumentError(dc), ERROR_PRINT_CANCELLED);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);  // another call's
  EXPECT_LE(EndDoc(dc), 0);
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  DeleteDC(dc);
  EXPECT_TRUE(spooler_test::FilesIn(Folder()).empty());
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
}

// Once the machine lists its administrators, only they administer printers,
// drivers, monitors and ports, and hand jobs to other users.
TEST_F(SpoolerTest, OnlyAdministratorsAdministerTheMachinesPrinting) {
  platform::AddTargetPrinter("Target", Folder());
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     std::string("OFFICE\\boss\0", 13), REG_MULTI_SZ);
  std::string name = "Target";
  PRINTER_DEFAULTSA administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterA(name.data(), &printer, &administer));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(spooler_test::AddPrinterOn("Mine", std::string(Folder()) + "/mine/"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  std::string port = root / "elsewhere/";
  EXPECT_FALSE(DeletePortA(nullptr, nullptr, port.data()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // The user's own job is theirs to change, but not to give away.
  printer = Open("Target");
  std::string document = "Mine";
  DOC_INFO_1A doc{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_GT(job, 0u);
  std::string other = "someone";
  JOB_INFO_1A change{};
  change.pUserName = other.data();
  EXPECT_FALSE(SetJobA(printer, job, 1, reinterpret_cast<LPBYTE>(&change), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(SetJobA(printer, job, 0, nullptr, JOB_CONTROL_PAUSE));
  ClosePrinter(printer);

  setenv("SPARLO_USER", "Boss", 1);
  printer = Open("Target", PRINTER_ALL_ACCESS);
  EXPECT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  setenv("SPARLO_USER", "tester", 1);
}

TEST_F(SpoolerTest, DriversAreKeptPerEnvironmentWithTheirFiles) {
  std::string name = "Kept Driver", env = "Windows NT x86", file = "k.dll", data = "k.dat", ui = "kui.dll";
  std::string dependent("a.dll\0b.dll\0", 13);
  DRIVER_INFO_3A info{3,       name.data(),      env.data(), file.data(), data.data(), ui.data(), nullptr,
                      dependent.data(), nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  std::string unknown = "Windows 95";
  info.pEnvironment = unknown.data();
  EXPECT_FALSE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);

  platform::AddTargetPrinter("Target", Folder());
  HANDLE admin = Open("Target", PRINTER_ALL_ACCESS);
  std::vector<BYTE> p2 = Info2(admin);
  reinterpret_cast<PRINTER_INFO_2A*>(p2.data())->pDriverName = name.data();
  ASSERT_TRUE(SetPrinterA(admin, 2, p2.data(), 0));
  DWORD needed = 0;
  GetPrinterDriverA(admin, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> driver(needed);
  ASSERT_TRUE(GetPrinterDriverA(admin, nullptr, 3, driver.data(), needed, &needed));
  const auto* d3 = reinterpret_cast<const DRIVER_INFO_3A*>(driver.data());
  EXPECT_EQ(d3->cVersion, 3u);
  EXPECT_STREQ(d3->pEnvironment, "Windows NT x86");
  EXPECT_STREQ(d3->pDependentFiles, "a.dll");
  EXPECT_STREQ(d3->pDependentFiles + 6, "b.dll");
  EXPECT_EQ(d3->pDependentFiles[12], '\0');

  EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, name.data()));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_IN_USE);
  ASSERT_TRUE(DeletePrinter(admin));
  ClosePrinter(admin);
  ASSERT_TRUE(DeletePrinterDriverExA(nullptr, nullptr, name.data(), DPD_DELETE_SPECIFIC_VERSION, 3));
  EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, name.data()));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);

  char folder[512];
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder),
                                         &needed));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(SpoolerTest, AnUnsoundDeviceDescriptionInTheRegistryIsRefused) {
  const std::pair<const char*, const char*> lies[] = {
      {"Resolutions", "600x"}, {"Resolutions", ""}, {"Resolutions", "5"}, {"Margins", "250,250,250"},
      {"Margins", "9000,9000,9000,9000"}};
  for (const auto& [value, text] : lies) {
    SCOPED_TRACE(std::string(value) + "=" + text);
    platform::AddTargetPrinter("Probe", Folder() + "/probe");  // a sound description to spoil
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Probe\\PrinterDriverData", 0,
                            KEY_ALL_ACCESS, &k),
              0);
    RegSetValueExA(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(k);
    EXPECT_EQ(CreateDCA(nullptr, "Probe", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    HANDLE probe = Open("Probe", PRINTER_ALL_ACCESS);
    DeletePrinter(probe);
    ClosePrinter(probe);
  }
}


// A folder printer's document on the spool folder's file system is its
// spool file under a second name, which stays alone once the job is done;
// on another file system it is a copy. Either way it holds every byte.
TEST_F(SpoolerTest, ADocumentIsItsSpoolFileWhereTheFolderCanLinkToIt) {
  std::string data = "%PDF-1.4\n";
  for (int k = 0; data.size() < (3u << 20); ++k) data += std::to_string(k) + " 0 obj\n";
  const std::string elsewhere = OtherFileSystemFolder();
  int printers = 0;
  for (const std::string& folder : {Folder(), elsewhere}) {
    if (folder.empty()) continue;  // no second file system on this machine
    SCOPED_TRACE(folder);
    const std::string name = "Target " + std::to_string(++printers);
    platform::AddTargetPrinter(name, folder);
    HANDLE printer = Open(name);
    ASSERT_TRUE(PrintRaw(printer, "Linked", data)) << GetLastError();
    ClosePrinter(printer);
    const auto files = spooler_test::FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with("-Linked.pdf")) << files[0];
    EXPECT_EQ(testing_support::ReadFile(folder + "/" + files[0]), data);
    EXPECT_EQ(std::filesystem::hard_link_count(folder + "/" + files[0]), 1u);
    EXPECT_TRUE(spooler_test::SpoolFiles().empty());
  }
}

// A document copied into a folder on another file system that does not fit
// leaves nothing in the folder, and its job waits in error.
TEST_F(SpoolerTest, AFullFolderLeavesNoHalfDocumentAndTheJobWaitsInError) {
  const std::string folder = OtherFileSystemFolder();
  if (folder.empty()) GTEST_SKIP() << "no second file system for the folder";
  platform::AddTargetPrinter("Target", folder);
  HANDLE printer = Open("Target");
  std::string document = "Full";
  DOC_INFO_1A doc{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_GT(job, 0u);
  const std::string data = "%PDF-1.4\n" + std::string(300000, 'x');
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written));
  BOOL printed = FALSE;
  DWORD error = 0;
  {
    testing_support::FileSizeLimit full(100000);  // the folder takes no file above 100 KB now
    printed = EndDocPrinter(printer);
    error = GetLastError();
  }
  EXPECT_FALSE(printed);
  EXPECT_NE(error, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(spooler_test::FilesIn(folder).empty());
  DWORD needed = 0;
  GetJobA(printer, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobA(printer, job, 1, buffer.data(), needed, &needed));
  const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
  EXPECT_EQ(info.Status, JOB_STATUS_ERROR);
  EXPECT_NE(info.pStatus, nullptr);
  // Restarted with room again, it prints whole.
  ASSERT_TRUE(SetJobA(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_TRUE(platform::PrintQueuedJob(job));
  ASSERT_EQ(spooler_test::FilesIn(folder), std::vector<std::string>{std::to_string(job) + "-Full.pdf"});
  EXPECT_EQ(testing_support::ReadFile(folder + "/" + std::to_string(job) + "-Full.pdf"), data);
  ClosePrinter(printer);
}


// A job record that keeps a short DEVMODE (an older driver's) hands out the
// whole DEVMODE its readers expect.
// Starts a document on the printer and reads the record the spooler keeps
// of its job (none when the document could not start).
std::optional<platform::spooler::JobRecord> StartedJobRecord(HANDLE printer, std::string document) {
  DOC_INFO_1A doc{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) return std::nullopt;
  return platform::spooler::ReadJob(job);
}

TEST_F(SpoolerTest, AShortDevModeInAJobRecordIsHandedOutWhole) {
  platform::AddTargetPrinter("Target", Folder());
  HANDLE printer = Open("Target");
  auto record = StartedJobRecord(printer, "Short");
  ASSERT_TRUE(record);
  const DWORD job = record->id;
  DEVMODEA shortMode{};
  shortMode.dmSize = offsetof(DEVMODEA, dmFormName);  // up to dmCollate
  shortMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  shortMode.dmOrientation = DMORIENT_LANDSCAPE;
  shortMode.dmPaperSize = DMPAPER_A4;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&shortMode);
  record->devMode.assign(bytes, bytes + shortMode.dmSize);
  platform::spooler::WriteJob(*record);
  DWORD needed = 0;
  GetJobA(printer, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobA(printer, job, 2, buffer.data(), needed, &needed));
  const DEVMODEA* mode = reinterpret_cast<const JOB_INFO_2A*>(buffer.data())->pDevMode;
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dmSize, sizeof(DEVMODEA));
  EXPECT_LE(reinterpret_cast<const BYTE*>(mode) + sizeof(DEVMODEA), buffer.data() + buffer.size());
  EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode->dmFormName[0], '\0');
  AbortPrinter(printer);
  ClosePrinter(printer);
}

// A job whose process died: one it was still spooling, or whose cancel had
// begun, goes; one whose data was complete waits in error to be restarted.
// A record whose owner is no process id (as a pid, -1 names every process
// one may signal) counts as such a job too.
TEST_F(SpoolerTest, AJobWhoseProcessDiedStaysOnlyWhenItsDataWasComplete) {
  platform::AddTargetPrinter("Target", Folder());
  HANDLE printer = Open("Target");
  struct Case {
    const char* name;
    DWORD status;
    bool kept;
  };
  const Case cases[] = {{"spooling", JOB_STATUS_SPOOLING, false},
                        {"printing", JOB_STATUS_PRINTING, true},
                        {"queued", 0, true},
                        {"printing and cancelled", JOB_STATUS_PRINTING | JOB_STATUS_DELETING, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = StartedJobRecord(printer, c.name);
    ASSERT_TRUE(record);
    AbortPrinter(printer);  // the record is written back below, as the dead process left it
    testing_support::WriteFile(platform::spooler::JobDataPath(record->id), "%PDF-1.4\n");
    record->status = c.status;
    record->owner = 0xFFFFFFFF;
    platform::spooler::WriteJob(*record);
    const auto jobs = platform::spooler::ListJobs("Target");
    ASSERT_EQ(jobs.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(jobs[0].status, JOB_STATUS_ERROR);
      EXPECT_EQ(jobs[0].owner, 0u);
      EXPECT_EQ(jobs[0].statusText, "The print process ended before the job was printed.");
      EXPECT_EQ(platform::spooler::ReadJob(record->id)->status, JOB_STATUS_ERROR);  // settled for good
      ASSERT_TRUE(SetJobA(printer, record->id, 0, nullptr, JOB_CONTROL_CANCEL));
    } else {
      EXPECT_FALSE(platform::spooler::ReadJob(record->id));
    }
  }
  ClosePrinter(printer);
}

// A folder port's document whose folder is renamed (or removed) while it is
// written does not end: it leaves no file in either place.
TEST_F(SpoolerTest, ADocumentWhoseFolderWentAwayDoesNotEnd) {
  const std::string folder = Folder() + "/";
  platform::spooler::RegisterFolderPort(folder);
  const MONITOR table = platform::spooler::LocalPortTable();
  HANDLE port = nullptr;
  std::string name = folder, document = "Moved";
  ASSERT_TRUE(table.pfnOpenPort(name.data(), &port));
  DOC_INFO_1A doc{document.data(), nullptr, nullptr};
  ASSERT_TRUE(table.pfnStartDocPort(port, document.data(), 7, 1, reinterpret_cast<LPBYTE>(&doc)));
  std::string data = "%PDF-1.4\n";
  DWORD written = 0;
  ASSERT_TRUE(table.pfnWritePort(port, reinterpret_cast<LPBYTE>(data.data()), DWORD(data.size()), &written));
  std::filesystem::rename(Folder(), Folder() + "-moved");
  EXPECT_FALSE(table.pfnEndDocPort(port));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(table.pfnClosePort(port));
  EXPECT_FALSE(std::filesystem::exists(Folder()));
  EXPECT_TRUE(spooler_test::FilesIn(Folder() + "-moved").empty());
}

}  // namespace
