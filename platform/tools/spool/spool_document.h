// One document printed on a printer of the spooler, as a program that prints
// raw data does it: StartDocPrinter, WritePrinter block by block, the page
// calls, EndDocPrinter (which runs the job through the printer's port in this
// process). `spool print` and the CUPS queue's job program both print so.
#pragma once
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"

namespace spool {

struct DocumentRequest {
  std::string printer;
  std::string document;           // the job's document name
  win::SHORT paperSize = 0;       // a DMPAPER_ code; 0: the document's own, else defaultPaper
  win::SHORT defaultPaper = 0;    // for a document that names no paper; 0: the printer's default
  win::SHORT orientation = 0;     // DMORIENT_PORTRAIT or _LANDSCAPE; 0: the default
  std::optional<unsigned> pages;  // the job's page count; else what the document announces
};

enum class DocumentResult {
  Printed,
  Cancelled,
  Failed,      // the job ran and failed; it waits in the queue in error
  NotSpooled,  // no job, or one abandoned before its data was all spooled
};

struct DocumentOutcome {
  DocumentResult result = DocumentResult::Failed;
  win::DWORD job = 0;  // 0 when no job was made
  win::DWORD error = 0;
  std::string reason;  // Failed: the job's status text (else the error's); NotSpooled: what could not be done
  std::string paper;   // when the job took the document's paper: its name and whether the printer had it
};

// Prints the data read from `in` to its end. Without a paper asked for, the
// job gets the document's own paper (paper_choice.h), as an application hands
// its paper to the driver. `started` is called with the job's id as soon as
// the job exists, before its data is spooled, `spooled` once all of it is
// (the job then prints). A failed job stays queued in error with its data,
// as the spooler keeps it.
DocumentOutcome PrintDocument(const DocumentRequest& request, std::FILE* in, const std::string& inName,
                              const std::function<void(win::DWORD job)>& started = {},
                              const std::function<void()>& spooled = {});

// The reason a failed job keeps in the queue (its status text), else the error's text.
std::string JobReason(win::HANDLE printer, win::DWORD job, win::DWORD error);

}  // namespace spool
