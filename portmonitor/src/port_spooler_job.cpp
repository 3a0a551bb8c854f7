#include "port_spooler_job.h"

#include <vector>

#include "platform/errors.h"
#include "platform/spooler.h"
#include "port_job_files.h"
#include "support/support_log.h"

using namespace win;

namespace {

// An open printer, closed when it goes.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(std::string name) : name_(std::move(name)) {
    if (!OpenPrinterA(name_.data(), &handle_, nullptr)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  std::string name_;
  HANDLE handle_ = nullptr;
};

// The size query, then the data; empty when either fails.
template <class Query>
std::vector<BYTE> TwoCall(Query&& query) {
  DWORD needed = 0;
  query(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!query(buffer.data(), needed, &needed)) return {};
  return buffer;
}

}  // namespace

SpoolerJobFacts ReadSpoolerJobFacts(const std::string& printerName, DWORD jobId) {
  SpoolerJobFacts facts;
  OpenedPrinter printer(printerName);
  if (printer.get() == nullptr) return facts;
  const auto buffer = platform::JobRecordOf(printer.get(), jobId, 2);
  if (buffer.empty()) return facts;
  const auto& job = *reinterpret_cast<const JOB_INFO_2A*>(buffer.data());
  facts.machineName = std::string(job.pMachineName ? job.pMachineName : "").substr(0, 255);
  facts.userName = std::string(job.pUserName ? job.pUserName : "").substr(0, 255);
  if (const DEVMODEA* mode = job.pDevMode) {
    facts.orientation = mode->dmOrientation;
    facts.paperSize = mode->dmPaperSize;
    facts.paperLength = mode->dmPaperLength;
    facts.paperWidth = mode->dmPaperWidth;
    facts.printQuality = mode->dmPrintQuality;
    facts.copies = mode->dmCopies;
    facts.collate = mode->dmCollate;
    facts.scale = mode->dmScale;
  }
  facts.totalPages = job.TotalPages;
  facts.pagesPrinted = job.PagesPrinted;
  return facts;
}

bool PrinterHasBidiEnabled(const std::string& printerName) {
  OpenedPrinter printer(printerName);
  if (printer.get() == nullptr) return false;
  const auto buffer = TwoCall([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterA(printer.get(), 2, b, s, n); });
  return !buffer.empty() &&
         (reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
}

void FailJob(HeskPortRecord& record, const std::string& reason) {
  DeleteJobTempFile(record, "(%s) Could not remove file %s.\r\n");
  if (!record.jobFailed)
    LogMessage(2, "(%s) Job #%d failed: %s\r\n", record.portName, static_cast<int>(record.jobId), reason.c_str());
  record.jobFailed = true;
  OpenedPrinter printer(record.printerName);
  if (printer.get() == nullptr) return;
  std::vector<BYTE> buffer = platform::JobRecordOf(printer.get(), record.jobId, 1);
  if (buffer.empty()) {
    LogMessage(2, "(%s) Could not find the job #%d!\r\n", record.portName, static_cast<int>(record.jobId));
    return;
  }
  std::string status = reason;
  auto& job = *reinterpret_cast<JOB_INFO_1A*>(buffer.data());
  job.Status = JOB_STATUS_ERROR;
  job.pStatus = status.data();
  SetJobA(printer.get(), record.jobId, 1, buffer.data(), JOB_CONTROL_CANCEL);
}

bool JobBeingDeleted(const HeskPortRecord& record) {
  OpenedPrinter printer(record.printerName);
  if (printer.get() == nullptr) return false;
  const auto buffer = platform::JobRecordOf(printer.get(), record.jobId, 1);
  return buffer.empty() || (reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->Status & JOB_STATUS_DELETING) != 0;
}

void CancelSpoolerJob(const HeskPortRecord& record) {
  OpenedPrinter printer(record.printerName);
  if (printer.get() != nullptr) SetJobA(printer.get(), record.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
}
