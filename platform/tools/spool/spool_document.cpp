#include "spool_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "announced_pages.h"
#include "paper_choice.h"
#include "platform/errors.h"
#include "platform/spooler.h"

using namespace win;

namespace spool {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

bool Seekable(std::FILE* in) {
  struct stat st {};
  return ::fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(in, 0, SEEK_SET) == 0;
}

DocumentOutcome Ended(DocumentResult result, DWORD job, DWORD error = 0, std::string reason = {}) {
  return {result, job, error, std::move(reason), {}};
}

}  // namespace

std::string JobReason(HANDLE printer, DWORD job, DWORD error) {
  DWORD needed = 0;
  GetJobA(printer, job, 1, nullptr, 0, &needed);
  std::vector<unsigned char> buffer(needed);
  if (needed > 0 && GetJobA(printer, job, 1, buffer.data(), needed, &needed)) {
    const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    if (info.pStatus != nullptr && *info.pStatus != '\0') return info.pStatus;
  }
  return platform::ErrorLine(error);
}

DocumentOutcome PrintDocument(const DocumentRequest& request, std::FILE* in, const std::string& inName,
                              const std::function<void(DWORD job)>& started) {
  // A copy after the first reads the data again: from the file itself, or
  // from a temporary copy of a stream.
  OwnedFile kept;
  const bool again = request.copies > 1 && !Seekable(in);
  if (again) {
    kept.reset(std::tmpfile());
    if (!kept) return Ended(DocumentResult::NotSpooled, 0, ERROR_WRITE_FAULT, "cannot keep the data for its copies");
  }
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
    ClosePrinter(printer);
    return Ended(DocumentResult::NotSpooled, 0, error, "cannot start a job on " + request.printer + ": " + platform::ErrorLine(error));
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
  for (unsigned copy = 0; copy < request.copies; ++copy) {
    std::FILE* source = copy == 0 ? in : again ? kept.get() : in;
    if (copy > 0 && std::fseek(source, 0, SEEK_SET) != 0) return abandon(ERROR_READ_FAULT, "cannot read " + inName);
    for (std::size_t n; (n = read(source)) > 0;) {
      if (copy == 0) {
        head.append(block.data(), std::min(n, kAnnouncementSpan - head.size()));
        tail.append(block.data(), n);
        if (tail.size() > kAnnouncementSpan) tail.erase(0, tail.size() - kAnnouncementSpan);
        if (again && std::fwrite(block.data(), 1, n, kept.get()) != n)
          return abandon(ERROR_WRITE_FAULT, "cannot keep the data for its copies");
      }
      DWORD written = 0;
      if (!WritePrinter(printer, block.data(), static_cast<DWORD>(n), &written))
        return abandon(GetLastError(), "cannot spool job " + std::to_string(job));
    }
    if (std::ferror(source) != 0) return abandon(ERROR_READ_FAULT, "cannot read " + inName);
    if (again && copy == 0 && std::fflush(kept.get()) != 0)
      return abandon(ERROR_WRITE_FAULT, "cannot keep the data for its copies");
  }
  // The pages the spooler counts, as a driver's page calls would give them.
  const unsigned pages = request.pages.value_or(AnnouncedPages(head, tail) * request.copies);
  for (unsigned i = 0; i < pages; ++i) StartPagePrinter(printer), EndPagePrinter(printer);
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
