// The spooler's side of the seam to gdi: printers by name for CreateDC, and
// documents of printer DCs submitted as jobs; and target printers.
#include <filesystem>

#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "print_target.h"
#include "spooler_device.h"
#include "spooler_error.h"
#include "spooler_monitor_host.h"
#include "spooler_registry.h"
#include "spooler_store.h"

namespace platform::printing {

using namespace win;

namespace {

class SpoolerTarget : public PrintTarget {
 public:
  explicit SpoolerTarget(std::string printer) : printer_(std::move(printer)) {}
  ~SpoolerTarget() override { Abort(); }

  int Start(const std::string& documentName, const DEVMODEA& devMode) override {
    Abort();
    // The job carries the DC's settings; the printer's stay as they are.
    DEVMODEA settings = devMode;
    PRINTER_DEFAULTSA defaults{nullptr, &settings, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(printer_.data(), &handle_, &defaults)) return 0;
    std::string name = documentName, datatype = "RAW";
    DOC_INFO_1A doc{name.data(), nullptr, datatype.data()};
    DWORD job = StartDocPrinterA(handle_, 1, reinterpret_cast<LPBYTE>(&doc));
    if (job == 0) {
      DWORD error = GetLastError();
      Close();
      SetLastError(error);
    }
    job_ = job;
    return static_cast<int>(job);
  }

  bool Write(const void* data, std::size_t size) override {
    DWORD written = 0;
    return WritePrinter(handle_, const_cast<void*>(data), static_cast<DWORD>(size), &written) && written == size;
  }

  bool End(int pages) override {
    for (int i = 0; i < pages; ++i) {
      StartPagePrinter(handle_);
      EndPagePrinter(handle_);
    }
    const BOOL printed = EndDocPrinter(handle_);
    const DWORD error = GetLastError();
    // The job ran on its port in this thread: a folder port says where it went.
    place_ = printed ? spooler::TakePlacedDocument(job_) : std::string();
    // A job that failed on its port would wait in the queue: it goes, as
    // the document was not printed.
    if (!printed) SetJobA(handle_, job_, 0, nullptr, JOB_CONTROL_DELETE);
    Close();
    SetLastError(error);
    return printed != FALSE;
  }

  void Abort() override {
    if (handle_ == nullptr) return;
    AbortPrinter(handle_);
    Close();
  }

  std::string Place() const override { return place_; }

 private:
  void Close() {
    ClosePrinter(handle_);
    handle_ = nullptr;
  }

  std::string printer_;
  HANDLE handle_ = nullptr;
  DWORD job_ = 0;
  std::string place_;
};

}  // namespace

bool LookUpPrinter(const std::string& printerName, PrinterSetup& setup) {
  return spooler::Guard<bool>(false, [&] {
    const spooler::PrinterRecord printer = spooler::RequirePrinter(printerName);
    setup.name = printer.name;
    setup.device = spooler::PrinterDevice(printer);
    return true;
  });
}

std::unique_ptr<PrintTarget> PrinterTarget(const std::string& printerName) {
  // A print service out of reach cannot say whether the printer is its own:
  // no target, and the last error says why.
  const auto printer = spooler::Guard<std::optional<spooler::PrinterRecord>>(
      std::nullopt, [&] { return std::optional(spooler::RequirePrinter(printerName)); });
  if (!printer && GetLastError() == ERROR_NOT_READY) return nullptr;
  if (printer && printer->printService) return PrintServiceTarget(printer->name);
  return std::make_unique<SpoolerTarget>(printerName);
}

}  // namespace platform::printing

namespace platform {

using namespace win;

void AddTargetPrinter(const std::string& name, const std::string& folder, int dpi,
                      const std::vector<PaperSize>& papers) {
  auto fail = [&](const std::string& what) {
    throw std::runtime_error(what + ": " + ErrorText(GetLastError()).substr(0, ErrorText(GetLastError()).find('\r')));
  };
  std::string port = std::filesystem::absolute(folder).lexically_normal().string();
  if (port.empty() || port.back() != '/') port += '/';
  if (!MakeFolders(port.substr(0, port.size() - 1))) throw std::runtime_error("cannot create the folder " + port);
  DeviceDescription device = GenericPdfDevice(dpi);
  if (!papers.empty()) {
    device.papers = papers;
    device.devMode.dmPaperSize = papers.front().code;
  }
  if (std::string why = CheckDeviceDescription(device); !why.empty()) throw std::runtime_error(why);
  if (!spooler::FindDriver(kGenericPdfDriver)) {
    std::string driverName = kGenericPdfDriver, file = "SparloPdf.dll", data = "SparloPdf.dat", ui = "SparloPdfUI.dll";
    DRIVER_INFO_3A driver{3,       driverName.data(), nullptr, file.data(), data.data(), ui.data(), nullptr, nullptr,
                          nullptr, nullptr};
    if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0)) fail("cannot add the PDF driver");
    WriteDriverDevice(kGenericPdfDriver, GenericPdfDevice());
  }
  std::string printerName = name, driverName = kGenericPdfDriver, processor = "winprint", datatype = "RAW";
  PRINTER_INFO_2A info{};
  info.pPrinterName = printerName.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) fail("cannot add the printer " + name);
  ClosePrinter(printer);
  // This printer's own resolution, whatever other target printers use.
  spooler::Guard<bool>(false, [&] {
    spooler::WriteDevice(spooler::PrinterKey(name) + "\\PrinterDriverData", device);
    return true;
  });
}

}  // namespace platform
