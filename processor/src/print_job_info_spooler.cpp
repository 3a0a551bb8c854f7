// The spooler's half of the job facts: the job's level-2 record replaces
// what the port monitor handed over.
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/spooler.h"
#include "processor/print_job_info.h"
#include "support/support_log.h"

using namespace win;

namespace {

// Names longer than this many characters are cut to it.
constexpr size_t kMaxTextLength = 260;

std::string CopyText(const char* text) {
  // A null string in the record becomes empty.
  if (text == nullptr) return std::string();
  std::string copy(text);
  if (copy.size() > kMaxTextLength) copy.resize(kMaxTextLength);
  return copy;
}

}  // namespace

int CPrintJobInfo::ReadFromSpooler(const char* printerName, uint32_t jobId) {
  std::string name = printerName != nullptr ? printerName : "";
  HANDLE printer = nullptr;
  // Returns 0 when the printer cannot be opened, leaving every field as it was.
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return 0;

  DWORD needed = 0;
  // This first call, with no buffer, only asks for the record's size, and is expected to fail with
  // ERROR_INSUFFICIENT_BUFFER.
  BOOL sized = GetJobA(printer, jobId, 2, nullptr, 0, &needed);
  if ((!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || needed == 0) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    ClosePrinter(printer);
    return 0;
  }
  // The record, its strings and its device mode, in one zero-filled block.
  std::vector<BYTE> block(needed);
  // The size covers the strings and the device mode that the record points into, so those pointers
  // stay valid while block lives.
  BOOL result = GetJobA(printer, jobId, 2, block.data(), needed, &needed);
  if (result) {
    const auto* job = reinterpret_cast<const JOB_INFO_2A*>(block.data());
    MachineName = CopyText(job->pMachineName);
    UserName = CopyText(job->pUserName);
    PrintDocumentName = CopyText(job->pDocument);
    // Without a device mode, the paper, quality, scale and copy fields keep the values they held.
    if (const DEVMODEA* devMode = job->pDevMode) {
      Orientation = devMode->dmOrientation;
      PaperSize = devMode->dmPaperSize;
      PaperLength = devMode->dmPaperLength;
      PaperWidth = devMode->dmPaperWidth;
      PrintQuality = devMode->dmPrintQuality;
      Copies = devMode->dmCopies;
      Collate = devMode->dmCollate;
      dmScale = devMode->dmScale;
    } else {
      WriteLog("Null DevMode Pointer found in File %s, Line %d.\r\n", SUPPORT_SOURCE, __LINE__);
    }
    // Page counts are cast from the record's unsigned values to int32_t.
    TotalPages = static_cast<int32_t>(job->TotalPages);
    PagesPrinted = static_cast<int32_t>(job->PagesPrinted);
  }
  ClosePrinter(printer);
  return result ? 1 : 0;
}
