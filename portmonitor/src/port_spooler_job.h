// What the monitor asks of the spooler about the job and its printer, and
// how it ends a job there.
#pragma once
#include <cstdint>
#include <string>

#include "hesk_port_record.h"
#include "platform/types.h"

// The job's facts from its level-2 record; the device-mode values are -1 and
// the page counts 0 when the job or its settings cannot be read.
struct SpoolerJobFacts {
  std::string machineName, userName;
  std::int32_t orientation = -1, paperSize = -1, paperLength = -1, paperWidth = -1, printQuality = -1, copies = -1,
               collate = -1, scale = -1;
  win::DWORD totalPages = 0, pagesPrinted = 0;
};
SpoolerJobFacts ReadSpoolerJobFacts(const std::string& printerName, win::DWORD jobId);

// Whether the printer's level-2 attributes have bidirectional support on.
bool PrinterHasBidiEnabled(const std::string& printerName);

// The program failed the job (ended before the job did, or with an exit
// code that is not 0): the temporary file goes, the job is marked with the
// error status and the reason as its status text, and cancelled; the
// spooler keeps a job in error in its queue.
void FailJob(HeskPortRecord& record, const std::string& reason);
// Whether the job is gone or being deleted (cancelled by a user).
bool JobBeingDeleted(const HeskPortRecord& record);
// Cancels the job, which takes it off the queue.
void CancelSpoolerJob(const HeskPortRecord& record);
