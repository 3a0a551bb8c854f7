// The print service's target: a document is written to a temporary file
// that only this process can see, and once it is complete it goes to the
// print service as one job, which is followed to its end. A document that
// is dropped never reaches the print service.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/system.h"
#include "print_service.h"
#include "print_target.h"
#include "spooler_error.h"

namespace platform::printing {

namespace {

std::atomic<int> nextDocumentId{1};

// An unnamed file in the user's temporary folder (or TMPDIR): nothing is
// left behind whatever happens to the process.
int UnnamedTemporaryFile() {
  char folder[4096] = {};
  std::string dir = win::GetTempPathA(sizeof folder, folder) > 0 ? folder : "/tmp/";
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string pattern = dir + (dir.back() == '/' ? "" : "/") + "sparlo-print-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

class PrintServiceTargetImpl : public PrintTarget {
 public:
  explicit PrintServiceTargetImpl(std::string printer) : printer_(std::move(printer)) {}
  ~PrintServiceTargetImpl() override { Abort(); }

  int Start(const std::string& documentName, const win::DEVMODEA& devMode) override {
    Abort();
    fd_ = UnnamedTemporaryFile();
    if (fd_ < 0) {
      win::SetLastErrorFromErrno(errno);
      return 0;
    }
    title_ = documentName;
    devMode_ = devMode;
    return nextDocumentId.fetch_add(1);
  }

  bool Write(const void* data, std::size_t size) override { return WriteToFile(fd_, data, size); }

  bool End(int) override {
    cups::JobSettings settings;
    refusal_.clear();
    // The document is made: its printer's device is waited for while the
    // print service is out of reach.
    const bool ready = spooler::Guard<bool>(false, [&] {
      DeviceDescription device;
      try {
        device = print_service::Device(printer_);
      } catch (const spooler::SpoolerError& e) {
        refusal_ = e.what();
        throw;
      }
      // The page the DC drew on: its paper (portrait), turn and resolution.
      const PageGeometry page = ComputePageGeometry(device, devMode_);
      settings.printer = printer_;
      settings.title = title_;
      settings.user = CurrentUser();
      settings.paperWidth = page.landscape ? page.paperLength : page.paperWidth;
      settings.paperLength = page.landscape ? page.paperWidth : page.paperLength;
      settings.landscape = page.landscape;
      settings.copies = devMode_.dmCopies > 0 ? devMode_.dmCopies : 1;
      settings.dpi = page.dpiX;
      return true;
    });
    const bool printed = ready && print_service::PrintPdf(settings, fd_, refusal_);
    const win::DWORD error = win::GetLastError();
    Abort();
    win::SetLastError(error);
    return printed;
  }

  void Abort() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }

  std::string Refusal() const override { return refusal_; }

 private:
  std::string printer_;
  std::string refusal_;
  std::string title_;
  win::DEVMODEA devMode_{};
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrintTarget> PrintServiceTarget(const std::string& printerName) {
  return std::make_unique<PrintServiceTargetImpl>(printerName);
}

}  // namespace platform::printing
