// The ways a job stops before its end that the page routine and the main
// flow share.
#include "platform/errors.h"
#include "platform/gdi_device.h"
#include "platform/spooler.h"
#include "processor/app_config.h"
#include "processor/job_run.h"
#include "processor/print_job_info.h"
#include "support/printer.h"
#include "support/support_log.h"

using namespace win;

// Cancels the job in the spooler by its ID, through a printer handle opened by the configured
// printer name. It does nothing when the job is not in the spooler or when the printer cannot be
// opened.
void CancelSpoolerJob(RunState& run) {
  if (!run.jobInSpooler) return;
  std::string name = run.configuration->PrinterName;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return;
  SetJobA(printer, run.jobInfo->JobID, 0, nullptr, JOB_CONTROL_CANCEL);
  ClosePrinter(printer);
}

// ERROR_PRINT_CANCELLED means the target printer cancelled the document, so the spooler job is
// cancelled too and the run is marked cancelled, not failed. Any other error fails the run with
// the printer's refusal details.
void TargetDocumentStopped(RunState& run, uint32_t error) {
  if (error != ERROR_PRINT_CANCELLED) {
    run.Fail(TargetDocumentFailure(run.targetPrinter->GetName(), error,
                                   platform::PrintDocumentRefusal(run.targetPrinter->GetDC())));
    return;
  }
  WriteLog("The job's document was canceled on the target printer %s.\r\n", run.targetPrinter->GetName());
  CancelSpoolerJob(run);
  run.cancelled = true;
}
