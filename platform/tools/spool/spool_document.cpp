#include "spool_document.h"

#include <algorithm>
#include <vector>

#include "announced_pages.h"
#include "paper_choice.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/spooler.h"

using namespace win;

namespace spool {

namespace {

DocumentOutcome Ended(DocumentResult result, DWORD job, DWORD error = 0, std::string reason = {}) {
  return {result, job, error, std::move(reason), {}};
}

}  // namespace

std::string JobReason(HANDLE printer, DWORD job, DWORD error) {
  const std::vector<BYTE> buffer = platform::JobRecordOf(printer, job, 1);
  if (!buffer.empty()) {
    const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    if (info.pStatus != nullptr && *info.pStatus != '\0') return info.pStatus;
  }
  return platform::ErrorLine(error);
}

DocumentOutcome PrintDocument(const DocumentRequest& request, std::FILE* in, const std::string& inName,
                              const std::function<void(DWORD job)>& started,
                              const std::function<void()>& spooled) {
  std::string printerName = request.printer, document = request.document, datatype = "RAW";
  // Paper and orientation asked for go into the job's settings; without a
  // paper asked for, the document's start is read for its own paper first.
  std::string start;
  std::string paperNote;
  SHORT paperSize = request.paperSize;
  if (paperSize == 0) {
    start = ReadDocumentStart(in);
    if (const auto paper = PaperForDocument(start, request.printer)) {
      paperSize = paper->paper.code;
      paperNote = paper->paper.name + (paper->exact ? ", the document's own" : ", the printer's nearest to the document's");
    }
  }
  if (paperSize == 0) paperSize = request.defaultPaper;
  DEVMODEA settings{};
  settings.dmSize = sizeof settings;
  if (paperSize != 0) settings.dmFields |= DM_PAPERSIZE, settings.dmPaperSize = paperSize;
  if (request.orientation != 0) settings.dmFields |= DM_ORIENTATION, settings.dmOrientation = request.orientation;
  PRINTER_DEFAULTSA defaults{nullptr, settings.dmFields != 0 ? &settings : nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterA(printerName.data(), &printer, &defaults)) {
    const DWORD error = GetLastError();
    return Ended(DocumentResult::NotSpooled, 0, error, "cannot open the printer " + request.printer + ": " + platform::ErrorLine(error));
  }
  DOC_INFO_1A doc{document.data(), nullptr, datatype.data()};
  const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) {
    const DWORD error = GetLastError();
    const std::string why = platform::LastErrorLine();  // which file of the spool folder, say
    ClosePrinter(printer);
    return Ended(DocumentResult::NotSpooled, 0, error, "cannot start a job on " + request.printer + ": " + why);
  }
  if (started) started(job);
  std::vector<char> block(64 * 1024);
  std::string head, tail;  // where a document announces its pages
  auto abandon = [&](DWORD error, const std::string& what) {
    AbortPrinter(printer);
    ClosePrinter(printer);
    if (error == ERROR_PRINT_CANCELLED) return Ended(DocumentResult::Cancelled, job, error);
    return Ended(DocumentResult::NotSpooled, job, error, what + ": " + platform::ErrorLine(error));
  };
  // The start read for the paper comes first, then the rest as it comes.
  auto read = [&](std::FILE* source) -> std::size_t {
    if (start.empty()) return std::fread(block.data(), 1, block.size(), source);
    block.assign(start.begin(), start.end());
    start.clear();
    return block.size();
  };
  for (std::size_t n; (n = read(in)) > 0;) {
    head.append(block.data(), std::min(n, kAnnouncementSpan - head.size()));
    tail.append(block.data(), n);
    if (tail.size() > kAnnouncementSpan) tail.erase(0, tail.size() - kAnnouncementSpan);
    DWORD written = 0;
    if (!WritePrinter(printer, block.data(), static_cast<DWORD>(n), &written))
      return abandon(GetLastError(), "cannot spool job " + std::to_string(job));
  }
  if (std::ferror(in) != 0) return abandon(ERROR_READ_FAULT, "cannot read " + inName);
  // The pages the spooler counts, as a driver's page calls would give them.
  const unsigned pages = request.pages.value_or(AnnouncedPages(head, tail));
  for (unsigned i = 0; i < pages; ++i) StartPagePrinter(printer), EndPagePrinter(printer);
  if (spooled) spooled();
  const BOOL printed = EndDocPrinter(printer);
  const DWORD error = GetLastError();
  DocumentOutcome outcome = Ended(DocumentResult::Printed, job);
  if (!printed && error == ERROR_PRINT_CANCELLED) outcome = Ended(DocumentResult::Cancelled, job, error);
  if (!printed && error != ERROR_PRINT_CANCELLED)
    outcome = Ended(DocumentResult::Failed, job, error, JobReason(printer, job, error));
  outcome.paper = paperNote;
  ClosePrinter(printer);
  return outcome;
}

}  // namespace spool
