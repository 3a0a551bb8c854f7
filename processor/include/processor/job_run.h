// One run of the print-job processor: the state the main flow creates and
// the page routine uses on the Ghostscript driver's page thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "processor/ink_saving.h"
#include "processor/page_bitmap.h"

class CAppConfig;
struct CPrintJobInfo;
class CGhostscript;
class CPrinter;

// The document name that marks a bank check.
constexpr const char* kCheckDocumentName = "Check Document";

struct RunState {
  std::unique_ptr<CAppConfig> configuration;
  std::unique_ptr<CPrintJobInfo> jobInfo;
  std::unique_ptr<CGhostscript> ghostscript;
  std::unique_ptr<CPrinter> virtualPrinter;
  std::unique_ptr<CPrinter> targetPrinter;
  bool checkDocument = false;
  std::string databasePath;
  int32_t documentStarted = 0;
  bool firstPage = true;
  int32_t pagesDelivered = 0;      // page bitmaps that loaded, counted from the first page of the job
  bool oversizePageLogged = false;  // a page larger than the job's paper is logged once a job
  int32_t pagesPrinted = 0;
  std::vector<PageInkRecord> pageRecords;
  int32_t resolution = 300;
  // The target printer's settings before the job.
  bool targetSettingsSaved = false;
  int16_t savedOrientation = 0, savedPaperSize = 0, savedPaperLength = 0, savedPaperWidth = 0,
          savedPrintQuality = 0, savedCopies = 0;
  // The spooler's job is watched while it prints (when it was found there):
  // a job cancelled meanwhile stops within a page.
  bool jobInSpooler = false;
  std::atomic<bool> cancelled{false};

  RunState();
  ~RunState();

  // The job cannot be finished: nothing of it may be printed or booked. The
  // first reason counts; it is logged at once. Any thread.
  void Fail(const std::string& reason);
  bool Failed() const { return failed_; }
  std::string FailureReason() const;

 private:
  mutable std::mutex failureMutex_;
  std::string failure_;
  std::atomic<bool> failed_{false};
};

// Loads, thins and prints one page bitmap file.
void OnPageReady(RunState& run, const char* path);
// Thins and prints one page bitmap (a DIB section, loaded or kept in memory),
// which prints from its own pixels.
void OnPageLoaded(RunState& run, PageBitmap bitmap);
// The job's page settings on the virtual printer, the printing settings on
// the target printer.
void SetPrinterDeviceModes(RunState& run);

// Cancels the job in the spooler (when it was found there), so that it
// leaves the queue as cancelled.
void CancelSpoolerJob(RunState& run);
// The job's document stopped reaching the target printer with `error`. Its
// job cancelled at the target printer is the user's cancel of the whole job,
// which leaves the queue as a cancelled job does; any other cause fails the
// job.
void TargetDocumentStopped(RunState& run, uint32_t error);

// Why a document could not be printed on the target printer, by the error
// that stopped it and the printer's own words on it (`refusal`, empty when
// it gave none).
std::string TargetDocumentFailure(const std::string& printer, uint32_t error, const std::string& refusal = {});

// The whole run: the program's exit code.
int RunPrintJobProcessor(const std::vector<std::string>& arguments);

// Exit codes: the job was printed or written; the run stopped early or
// nothing could be printed or written.
constexpr int kExitDone = 0;
constexpr int kExitFailed = -1;
