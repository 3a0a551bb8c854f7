#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/print_handover.h"
#include "platform/printable_text.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_device.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "processor/app_config.h"
#include "processor/child_process.h"
#include "processor/ghostscript.h"
#include "processor/job_run.h"
#include "processor/page_memory_hint.h"
#include "processor/print_job_info.h"
#include "processor/processor_command_line.h"
#include "processor/start_log.h"
#include "processor/usage_statistics.h"
#include "support/file_list.h"
#include "support/heap_string.h"
#include "support/message_table.h"
#include "support/printer.h"
#include "support/support_log.h"
#include "support/sys_utils.h"
#include "text_compare.h"

using namespace win;

namespace {

constexpr const char* kLeftoverPattern = "_qo_????.tm_.*";

// Shows a message-table text with the application title.
int ShowMessage(int code, UINT type, const char* argument1 = nullptr, const char* argument2 = nullptr) {
  CHeapString text;
  text.Format(GetMessageText(code), argument1 ? argument1 : "", argument2 ? argument2 : "");
  return MessageBoxA(nullptr, text.GetText() ? text.GetText() : "", "Tovik Sparlo", type);
}

void RemoveLeftovers(const std::string& folder) {
  CFileList leftovers(folder.c_str(), kLeftoverPattern);
  for (int32_t i = 0; i < leftovers.GetCount(); ++i) {
    std::string path = folder + leftovers.GetAt(i)->GetText();
    if (DeleteFileA(path.c_str())) continue;
    ShowMessage(MSG_FILE_ALREADY_OPEN, MB_OK, path.c_str());
    DeleteFileA(path.c_str());
  }
}

// PDF output: every file Ghostscript wrote goes to the desktop's viewer.
// True when at least one file was written.
bool OpenPdfOutput(const RunState& run) {
  const std::string& folder = run.configuration->AppDataDir;
  CFileList files(folder.c_str(), kLeftoverPattern);
  for (int32_t i = 0; i < files.GetCount(); ++i) {
    std::string path = folder + files.GetAt(i)->GetText();
    auto answer = reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr,
                                                                 SW_SHOWNORMAL));
    if (answer > 32) continue;
    if (answer == SE_ERR_NOASSOC)
      WriteLog("There is no application associated with the .PDF extension!\r\n");
    else
      WriteLog("Could not open %s!\r\n", path.c_str());
    if (ShowMessage(MSG_OPEN_PDF_FOLDER, MB_YESNO, files.GetAt(i)->GetText(), folder.c_str()) == IDYES)
      ShellExecuteA(nullptr, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return files.GetCount() > 0;
}

// Image output: the picture viewer on the data folder. True when Ghostscript
// wrote at least one file.
bool OpenImageOutput(const RunState& run) {
  const std::string& folder = run.configuration->AppDataDir;
  CFileList files(folder.c_str(), kLeftoverPattern);
  char shortFolder[MAX_PATH] = "";
  GetShortPathNameA(run.ghostscript->GSDataDir.c_str(), shortFolder, sizeof shortFolder);
  CHeapString system = GetSystemFolder();
  std::string viewer = std::string(system.GetText() ? system.GetText() : "") + "/shimgvw.dll";
  bool started = false;
  if (PathExists(viewer.c_str(), false)) {
    CHeapString commandLine;
    commandLine.Format("rundll32.exe %s,ImageView_Fullscreen %s", viewer.c_str(), shortFolder);
    CProcess process;
    started = process.CreateChildProcess(commandLine.GetText(), true, CProcess::kShowNone, true);
  }
  if (!started) {
    WriteLog("Could not open Windows Picture & Fax Viewer!\r\n");
    const char* first = files.GetCount() > 0 ? files.GetAt(0)->GetText() : "";
    if (ShowMessage(MSG_OPEN_IMAGE_FOLDER, MB_YESNO, first, folder.c_str()) == IDYES)
      ShellExecuteA(nullptr, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return files.GetCount() > 0;
}

// Output format: device, extension and method (PDF and images always use the file method).
void ApplyOutputFormat(RunState& run) {
  CGhostscript& gs = *run.ghostscript;
  const std::string& format = run.configuration->PrintOutFormat;
  const std::string& image = run.configuration->DefaultImageFormat;
  auto same = [](const std::string& a, const char* b) { return EqualsNoCase(a, b); };
  if (same(format, "PDF")) {
    gs.GSOutputFile += ".pdf";
    gs.GSDevice = "pdfwrite";
    gs.GSOutputMethod = CGhostscript::FILEOUT;
  } else if (same(format, "IMAGE")) {
    if (same(image, "jpeg") || same(image, "jpg")) {
      gs.GSOutputFile += ".jpg";
      gs.GSDevice = "jpeg";
    } else if (same(image, "bmp16m")) {
      gs.GSOutputFile += ".bmp";
      gs.GSDevice = "bmp16m";
    } else {
      gs.GSOutputFile += ".bmp";
      gs.GSDevice = "bmp256";
    }
    gs.GSOutputMethod = CGhostscript::FILEOUT;
  }
}

// The port a printer prints on, or empty.
std::string PortOfPrinter(const std::string& printerName) {
  std::string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::string port;
  if (needed > 0 && GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
    const char* p = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pPortName;
    port = p != nullptr ? p : "";
  }
  ClosePrinter(printer);
  return port;
}

// Opens both printers; false (after the message) when the job cannot be printed.
bool OpenPrinters(RunState& run) {
  const CAppConfig& config = *run.configuration;
  run.virtualPrinter = std::make_unique<CPrinter>(config.PrinterName.c_str());
  run.targetPrinter = std::make_unique<CPrinter>(config.TargetPrinterName.c_str());
  if (run.virtualPrinter->GetDC() == nullptr) {
    WriteLog("Could not open the virtual printer %s!\r\n", config.PrinterName.c_str());
    ShowMessage(MSG_CANNOT_OPEN_VIRTUAL_PRINTER, MB_OK | MB_ICONERROR, config.PrinterName.c_str());
    return false;
  }
  if (run.targetPrinter->GetDC() == nullptr) {
    // The print service's queue that feeds this very printer: a job printed
    // there would come back here.
    if (platform::FeedsVirtualPrinter(config.TargetPrinterName)) {
      WriteLog("The target printer %s is the queue of the virtual printer %s, which cannot print to itself!\r\n",
               config.TargetPrinterName.c_str(), config.PrinterName.c_str());
      ShowMessage(MSG_PRINTER_NOT_SUPPORTED, MB_OK | MB_ICONERROR, config.TargetPrinterName.c_str());
      return false;
    }
    WriteLog("Could not open the target printer %s!\r\n", config.TargetPrinterName.c_str());
    // A print service out of reach is why, not the printer.
    if (run.targetPrinter->GetDCError() == ERROR_NOT_READY)
      run.Fail("The target printer " + config.TargetPrinterName +
               " cannot be opened: the print service could not be reached.");
    ShowMessage(MSG_CANNOT_OPEN_TARGET_PRINTER, MB_OK | MB_ICONERROR, config.TargetPrinterName.c_str());
    return false;
  }
  // A target on the virtual printer's own port would wait for ever for the
  // port that this very job holds.
  const std::string port = PortOfPrinter(config.TargetPrinterName);
  if (!port.empty() && EqualsNoCase(port, PortOfPrinter(config.PrinterName))) {
    WriteLog("The target printer %s prints on the port %s of the virtual printer %s!\r\n",
             config.TargetPrinterName.c_str(), port.c_str(), config.PrinterName.c_str());
    ShowMessage(MSG_PRINTER_NOT_SUPPORTED, MB_OK | MB_ICONERROR, config.TargetPrinterName.c_str());
    return false;
  }
  if (!run.targetPrinter->SupportsStretchDIB()) {
    WriteLog("Printer %s is not supported!\r\n", config.TargetPrinterName.c_str());
    ShowMessage(MSG_PRINTER_NOT_SUPPORTED, MB_OK | MB_ICONERROR, config.TargetPrinterName.c_str());
    return false;
  }
  run.targetPrinter->GetCachedDevMode();
  run.targetSettingsSaved =
      run.targetPrinter->GetDevModeFields(&run.savedOrientation, &run.savedPaperSize, &run.savedPaperLength,
                                          &run.savedPaperWidth, &run.savedPrintQuality, &run.savedCopies);
  return true;
}

// Whether the job was cancelled in the spooler (it is gone or being deleted).
bool JobCancelled(RunState& run) {
  if (run.cancelled) return true;
  if (!run.jobInSpooler) return false;
  std::string name = run.configuration->PrinterName;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return false;
  const std::vector<BYTE> buffer = platform::JobRecordOf(printer, run.jobInfo->JobID, 1);
  ClosePrinter(printer);
  const bool cancelled =
      buffer.empty() || (reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->Status & JOB_STATUS_DELETING);
  if (cancelled) run.cancelled = true;
  return cancelled;
}

// What the job's queue says of the job beside its state (its status text):
// `text`, or nothing more when empty. Whoever shows the queue (a print
// service's job that the virtual printer prints for) passes it on.
void SayJobStatus(const RunState& run, const std::string& text) {
  if (!run.jobInSpooler) return;
  std::string name = run.configuration->PrinterName;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return;
  std::vector<BYTE> buffer = platform::JobRecordOf(printer, run.jobInfo->JobID, 1);
  if (!buffer.empty()) {
    std::string status = text;
    reinterpret_cast<JOB_INFO_1A*>(buffer.data())->pStatus = status.data();
    SetJobA(printer, run.jobInfo->JobID, 1, buffer.data(), 0);
  }
  ClosePrinter(printer);
}

// The job's document on the target printer: dropped when the job failed or
// was cancelled, so that nothing of it is printed; otherwise ended, which
// hands it to the target printer. A document the printer refused fails the
// job.
void EndDocument(RunState& run) {
  if (run.documentStarted <= 0 || !run.targetPrinter || run.targetPrinter->GetDC() == nullptr) return;
  if (run.cancelled || run.Failed()) {
    AbortDoc(run.targetPrinter->GetDC());
    run.pagesPrinted = 0;
    return;
  }
  int ended = 0;
  try {
    ended = EndDoc(run.targetPrinter->GetDC());
  } catch (...) {
    LogMessage(2, "EndDoc() caused an exception!\r\n");
  }
  if (ended > 0) {
    // A printer that writes files (a PDF folder printer shared by every
    // user, say): the log says which file is this job's.
    const std::string place = platform::PrintedDocumentPlace(run.targetPrinter->GetDC());
    if (!place.empty())
      WriteLog("The target printer %s wrote the document to %s.\r\n", run.configuration->TargetPrinterName.c_str(),
               place.c_str());
    return;
  }
  run.pagesPrinted = 0;  // nothing reached the printer
  TargetDocumentStopped(run, GetLastError());
}

// The PDF or image files Ghostscript wrote (one a page); a failed job's go.
int CountOutputFiles(const RunState& run, bool remove) {
  const std::string& folder = run.configuration->AppDataDir;
  CFileList files(folder.c_str(), kLeftoverPattern);
  if (remove)
    for (int32_t i = 0; i < files.GetCount(); ++i) DeleteFileA((folder + files.GetAt(i)->GetText()).c_str());
  return files.GetCount();
}

void RestoreTargetSettings(RunState& run) {
  if (run.targetSettingsSaved && run.targetPrinter)
    run.targetPrinter->SetDevMode(run.savedOrientation, run.savedPaperSize, 0, 0, run.savedPrintQuality,
                                  run.savedCopies);
  run.targetSettingsSaved = false;
}

int Process(RunState& run, const std::vector<std::string>& arguments) {
  SetStartLog();
  try {
    run.configuration = std::make_unique<CAppConfig>();
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "Tovik Sparlo", MB_OK | MB_ICONERROR);
    return kExitFailed;
  }
  CAppConfig& config = *run.configuration;
  SetLogFileName(config.LogFileName.c_str());
  SetLogThreshold(config.LogLevel);
  run.databasePath = config.CommonAppDataDir + "Sparlo.sdf";

  run.jobInfo = std::make_unique<CPrintJobInfo>();
  CPrintJobInfo& job = *run.jobInfo;
  job.ReadFromRegistry(HKEY_CURRENT_USER, kJobInfoKeyPath);
  if (GetLogThreshold() == 0) job.Dump();
  run.jobInSpooler = job.ReadFromSpooler(config.PrinterName.c_str(), job.JobID) != 0;
  if (GetLogThreshold() == 0) job.Dump();
  run.checkDocument = job.PrintDocumentName == kCheckDocumentName;

  run.ghostscript = std::make_unique<CGhostscript>(config.AppDataDir.c_str(), config.GSVersion.c_str());
  CGhostscript& gs = *run.ghostscript;
  if (gs.GSPath.empty()) {
    WriteLog("Ghostscript installation not found!\r\n");
    ShowMessage(MSG_GHOSTSCRIPT_NOT_FOUND, MB_OK | MB_ICONERROR);
    return kExitFailed;
  }
  run.resolution = config.EnhancedMicrLineQuality > 0 && run.checkDocument ? 600 : 300;
  gs.GSResolution = run.resolution;

  ProcessorCommandLine commandLine;
  try {
    commandLine = ParseProcessorCommandLine(arguments);
  } catch (const std::invalid_argument& e) {
    WriteLog("%s\r\n", e.what());
    return kExitFailed;
  }
  gs.GSOutputMethod = commandLine.outputMethod;
  if (!commandLine.inputFile.empty()) gs.GSInputFile = commandLine.inputFile;

  // The output format as the settings give it; a Ghostscript that writes
  // only to its output pipe starts at once, and its pages wait there until
  // the run reads them, after the printers are open and the leftovers gone.
  const auto applyOutputFormat = [&] {
    ApplyOutputFormat(run);
    gs.GSPaperSize = GhostscriptPaperName(job.PaperSize);
    gs.ExpectedPageBytes = ExpectedPageBytes(job.PaperSize, run.resolution, gs.GSDevice);
    if (gs.GSOutputMethod == CGhostscript::STDOUT) gs.Start();
  };
  // Without a per-job dialog nothing changes the settings any more:
  // Ghostscript starts up while the cancellation is reset.
  const bool dialog = config.ShowDialog != 0;
  if (!dialog) applyOutputFormat();
  config.SetPrintJobCancellation(0);
  if (GetLogThreshold() == 0) config.Dump();
  // The job waits meanwhile: its queue says for what.
  if (dialog) SayJobStatus(run, "waiting for the user's answer in the dialog");
  const bool dialogShown = config.ShowSettingsDialog() != 0;
  if (dialog) SayJobStatus(run, "");
  if (dialogShown) {
    config.ReadSettings();
    if (config.PrintJobCancellation != 0) {
      WriteLog("The print job was canceled by user.\r\n");
      CancelSpoolerJob(run);
      return kExitFailed;
    }
  }
  if (dialog) applyOutputFormat();
  if (gs.GSOutputMethod == CGhostscript::STDOUT) {
    if (!OpenPrinters(run)) {
      gs.Stop();
      return kExitFailed;
    }
  }
  if (GetLogThreshold() == 0) {
    DumpGlobalMemoryStatus();
    config.Dump();
    job.Dump();
    gs.Dump();
  }
  RemoveLeftovers(config.AppDataDir);

  run.pagesPrinted = 0;
  run.pageRecords.clear();
  // A cancel or a failure stops Ghostscript: nothing more of the job is needed.
  const auto stopped = [&run] { return JobCancelled(run) || run.Failed(); };
  gs.StopRequested = stopped;
  gs.Run(
      [&run, &stopped](const char* path) {
        if (stopped()) {
          DeleteFileA(path);
          return;
        }
        OnPageReady(run, path);
      },
      [&run, &stopped](PageBitmap page) {
        if (!stopped()) OnPageLoaded(run, std::move(page));
      });
  if (!gs.LastRunSucceeded() && !run.cancelled) run.Fail(gs.FailureReason());
  // Only a whole job is printed: a failed one is dropped, and the job keeps
  // all its data in the queue for a restart.
  const bool toFile = gs.GSOutputMethod == CGhostscript::FILEOUT;
  // A document that goes to the print service for the print service's own
  // job is booked exactly when it printed there: its booking is kept before
  // it goes, whatever ends this run afterwards.
  const JobStatistics statistics{job.UserName, run.pagesPrinted, run.checkDocument};
  std::optional<HandedOverBooking> handedOver;
  if (const std::string incoming = platform::print_service::IncomingJob();
      !incoming.empty() && !toFile && run.documentStarted > 0 && run.pagesPrinted > 0 && !JobCancelled(run) &&
      !run.Failed()) {
    // Statistics never change a job's outcome: it prints without them.
    std::string why;
    if (!handedOver.emplace(config, incoming).Keep(statistics, run.pageRecords, why)) {
      LogMessage(2, "The job's booking is lost: it cannot be kept until it is booked: %s\r\n", why.c_str());
      handedOver.reset();
    }
  }
  EndDocument(run);
  if (run.cancelled || run.Failed()) {
    if (handedOver) handedOver->NotPrinted();
    if (toFile) CountOutputFiles(run, true);
    RestoreTargetSettings(run);
    if (run.cancelled) WriteLog("The print job was canceled by user.\r\n");
    return kExitFailed;
  }

  const int32_t pages = toFile ? CountOutputFiles(run, false) : run.pagesPrinted;
  if (pages == 0) {
    RestoreTargetSettings(run);
    run.Fail(toFile ? "Ghostscript wrote no output file." : "No page of the job could be printed.");
    return kExitFailed;
  }
  // Printed pages are booked as printed; PDF and image output, where no page
  // passes through here, as the job's pages left to print by the spooler's
  // count (none: nothing is booked). Page bitmaps asked for on the command
  // line alone are no output of the product's and are not booked. A job of
  // the print service's queue that handed its document over is booked when
  // the target's job completes.
  const int64_t booked = !toFile                        ? pages
                         : config.PrintOutFormat.empty() ? 0
                                                         : int64_t{job.TotalPages} - job.PagesPrinted;
  if (platform::print_service::IncomingJob().empty() || toFile) {
    if (booked > 0 && booked <= INT32_MAX)
      SaveJobStatistics(config, JobStatistics{job.UserName, static_cast<int32_t>(booked), run.checkDocument},
                        run.pageRecords);
  } else if (handedOver) {
    handedOver->HandedOver();
  }

  if (toFile) {
    if (gs.GSDevice == "pdfwrite")
      OpenPdfOutput(run);
    else if (gs.GSDevice == "jpeg" || gs.GSDevice == "bmp256" || gs.GSDevice == "bmp16m")
      OpenImageOutput(run);
  }
  RestoreTargetSettings(run);
  return kExitDone;
}

}  // namespace

std::string TargetDocumentFailure(const std::string& printer, DWORD error, const std::string& refusal) {
  // A full disk is no printer's refusal: the document could not be made.
  if (error == ERROR_DISK_FULL)
    return "The document for the target printer " + printer + " cannot be made: " + platform::ErrorLine(error);
  // Nor is a job deleted there, or a printer that takes no jobs.
  if (error == ERROR_NOT_FOUND) return "The job of the target printer " + printer + " was deleted before it printed.";
  if (error == ERROR_INVALID_PRINTER_STATE) return "The target printer " + printer + " does not accept jobs.";
  // Nor a print service that stayed out of reach all the while it was asked,
  // nor one that no longer has the printer.
  if (error == ERROR_NOT_READY)
    return "The document could not be handed over to the target printer " + printer +
           ": the print service could not be reached.";
  if (error == ERROR_INVALID_PRINTER_NAME) return "The print service no longer has the target printer " + printer + ".";
  // A refusal is said in the printer's words, with the step it refused.
  return "The target printer " + printer + " refused the document: " +
         (refusal.empty() ? platform::ErrorLine(error) : refusal + ".");
}

RunState::RunState() = default;
RunState::~RunState() = default;

void RunState::Fail(const std::string& text) {
  // A reason may quote the job's own bytes (Ghostscript names the token it
  // stopped at): it is logged and handed on as printable text.
  const std::string reason = platform::PrintableText(text);
  {
    std::lock_guard lock(failureMutex_);
    if (failed_) return;
    failure_ = reason;
    failed_ = true;
  }
  LogMessage(2, "%s\r\n", reason.c_str());
}

std::string RunState::FailureReason() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

int RunPrintJobProcessor(const std::vector<std::string>& arguments) {
  int exitCode = kExitFailed;
  std::string reason;
  {
    RunState run;
    try {
      exitCode = Process(run, arguments);
    } catch (const std::exception& e) {
      WriteLog("%s\r\n", e.what());
      exitCode = kExitFailed;
    }
    reason = run.FailureReason();
  }
  if (GetLogThreshold() == 0) DumpGlobalMemoryStatus();
  // Whoever started the run (the port monitor) learns why it failed.
  if (exitCode != kExitDone) {
    if (reason.empty()) reason = LastLogLine();
    if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
  }
  return exitCode;
}
