#include <algorithm>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_device.h"
#include "platform/msgbox.h"
#include "processor/app_config.h"
#include "processor/job_run.h"
#include "processor/print_job_info.h"
#include "support/bitmap_print.h"
#include "support/printer.h"
#include "support/runtime_error.h"
#include "support/support_log.h"

using namespace win;

namespace {

constexpr int kLastStandardPaper = 118;
constexpr int16_t kLetter = 1, kLegal = 5, kPortrait = 1, kLandscape = 2;
constexpr int16_t kTargetQuality = 600;

// The first page prepares the printers and starts the document.
void PrepareFirstPage(RunState& run, HBITMAP bitmap) {
  CPrintJobInfo& job = *run.jobInfo;
  if (job.PaperSize > kLastStandardPaper) {
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    int width = TenthsOfMillimetre(size.bmWidth, run.resolution);
    int length = TenthsOfMillimetre(size.bmHeight, run.resolution);
    WriteLog("bmWidth: %d, bmHeight = %d, iWidth = %d , iLength = %d \r\n", static_cast<int>(size.bmWidth),
             static_cast<int>(size.bmHeight), width, length);
    job.PaperSize = FindNearestPaperSize(width, length);
  }
  SetPrinterDeviceModes(run);
  if (GetLogThreshold() == 0) {
    job.Dump();
    run.virtualPrinter->Dump();
    run.targetPrinter->Dump();
  }
  if (run.documentStarted == 0 && run.targetPrinter->GetDC() != nullptr) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = job.PrintDocumentName.c_str();
    try {
      run.documentStarted = StartDocA(run.targetPrinter->GetDC(), &info);
    } catch (...) {
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      throw;
    }
    if (run.documentStarted <= 0) run.Fail(TargetDocumentFailure(run.targetPrinter->GetName(), GetLastError()));
  }
}

// A page whose bitmap is wider than tall is a landscape page of its own.
bool IsLandscapePage(HBITMAP bitmap) {
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  return size.bmWidth > size.bmHeight;
}

// The virtual printer's printable area in bitmap pixels, laid the way the
// page lies: a driver lays a landscape job turned on a portrait page, while a
// document may bring its own landscape page under either orientation.
RECT SourceRectangle(const RunState& run, bool landscapePage) {
  const CDeviceMetrics& metrics = run.virtualPrinter->GetMetrics();
  const double sx = double(run.resolution) / metrics.ResolutionX;
  const double sy = double(run.resolution) / metrics.ResolutionY;
  RECT source;
  source.left = static_cast<LONG>(metrics.LeftMargin * sx);
  source.top = static_cast<LONG>(metrics.TopMargin * sy);
  source.right = static_cast<LONG>(metrics.PrintableWidth * sx + source.left);
  source.bottom = static_cast<LONG>(metrics.PrintableHeight * sy + source.top);
  const bool wide = source.right - source.left > source.bottom - source.top;
  if (wide != landscapePage) {
    std::swap(source.left, source.top);
    std::swap(source.right, source.bottom);
  }
  return source;
}

// A page larger than the job's paper (the virtual printer's, either way up)
// loses what lies beyond it: the log says so once a job, with both sizes.
void LogPageLargerThanPaper(RunState& run, HBITMAP bitmap) {
  constexpr int kTolerance = 10;  // tenths of a millimetre: rounding of sizes in points
  if (run.oversizePageLogged) return;
  const CDeviceMetrics& metrics = run.virtualPrinter->GetMetrics();
  if (metrics.ResolutionX <= 0 || metrics.ResolutionY <= 0) return;
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  const int pageWidth = TenthsOfMillimetre(size.bmWidth, run.resolution);
  const int pageLength = TenthsOfMillimetre(size.bmHeight, run.resolution);
  const int paperWidth = TenthsOfMillimetre(metrics.PageWidth, metrics.ResolutionX);
  const int paperLength = TenthsOfMillimetre(metrics.PageHeight, metrics.ResolutionY);
  const int pageShort = std::min(pageWidth, pageLength), pageLong = std::max(pageWidth, pageLength);
  const int paperShort = std::min(paperWidth, paperLength), paperLong = std::max(paperWidth, paperLength);
  if (pageShort <= paperShort + kTolerance && pageLong <= paperLong + kTolerance) return;
  run.oversizePageLogged = true;
  WriteLog("Page %d (%d x %d, 0.1 mm) is larger than the paper of the job (%d x %d, 0.1 mm): what lies beyond "
           "the paper is not printed.\r\n",
           run.pagesDelivered, pageWidth, pageLength, paperWidth, paperLength);
}

// Whether the document stopped reaching the target printer, which loses
// this page and every later one: the job stops.
bool DocumentStopped(RunState& run) {
  const DWORD error = platform::PrintDocumentError(run.targetPrinter->GetDC());
  if (error == ERROR_SUCCESS) return false;
  TargetDocumentStopped(run, error);
  return true;
}

}  // namespace

void SetPrinterDeviceModes(RunState& run) {
  if (!run.virtualPrinter || !run.targetPrinter || !run.jobInfo) return;
  const CPrintJobInfo& job = *run.jobInfo;
  run.virtualPrinter->SetDevMode(static_cast<int16_t>(job.Orientation), static_cast<int16_t>(job.PaperSize), 0, 0,
                                 static_cast<int16_t>(job.PrintQuality), 1);
  const int16_t paper =
      run.checkDocument && job.PaperSize == kLetter ? kLegal : static_cast<int16_t>(job.PaperSize);
  run.targetPrinter->SetDevMode(kPortrait, paper, 0, 0, kTargetQuality, 1);
}

void OnPageReady(RunState& run, const char* path) {
  const int32_t page = run.pagesDelivered + 1;
  auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (bitmap == nullptr) {
    const DWORD error = GetLastError();
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    WriteLog("Could not load the image file (%s)\r\n", path);
    // A job without one of its pages is no printed job.
    DeleteFileA(path);
    run.Fail(error == ERROR_NOT_ENOUGH_MEMORY ? "Page " + std::to_string(page) + " is too large for the memory."
                                              : "Page " + std::to_string(page) + " could not be read: " +
                                                    platform::ErrorLine(error));
    return;
  }
  DeleteFileA(path);
  OnPageLoaded(run, PageBitmap(bitmap));
}

void OnPageLoaded(RunState& run, PageBitmap bitmap) {
  const int32_t page = run.pagesDelivered + 1;
  ++run.pagesDelivered;
  if (run.firstPage) {
    run.firstPage = false;
    PrepareFirstPage(run, bitmap.get());
  }
  if (run.Failed()) return;
  LogPageLargerThanPaper(run, bitmap.get());
  std::unique_ptr<PageInkRecord> record;
  try {
    record = ProcessPageBitmap(bitmap.get(), *run.configuration, run.resolution, run.checkDocument);
  } catch (const CRuntimeError& e) {
    MessageBoxA(nullptr, e.what(), run.configuration->AppTitle.c_str(), MB_OK | MB_ICONERROR);
  }
  try {
    // The sheet lies as the page does, so that nothing is cut or stretched.
    const bool landscapePage = IsLandscapePage(bitmap.get());
    run.targetPrinter->SetPageOrientation(landscapePage ? kLandscape : kPortrait);
    // The page prints from its own pixels; it is dropped once printed.
    CBitmapPrint print(bitmap.get(), SectionPixels::kInPlace);
    print.SetBitmapResolution(run.resolution);
    print.SetSourceRect(SourceRectangle(run, landscapePage));
    print.SetOpenDocumentId(run.documentStarted);
    int32_t document = print.Print(run.targetPrinter->GetDC(), run.jobInfo->PrintDocumentName.c_str(),
                                   run.checkDocument ? BP_SCALE_NONE : BP_SCALE_PAGE);
    // A page counts only when it went into a document that still reaches
    // the target printer.
    if (document > 0 && DocumentStopped(run)) return;
    if (document > 0) {
      ++run.pagesPrinted;
      if (record) run.pageRecords.push_back(*record);
    } else {
      run.Fail(std::string("The target printer ") + run.targetPrinter->GetName() + " refused page " +
               std::to_string(page) + ".");
    }
  } catch (const CRuntimeError& e) {
    WriteLog("BitmapPrintError: %s\r\n", e.what());
    run.Fail("Page " + std::to_string(page) + " could not be printed: " + e.what());
  }
}
