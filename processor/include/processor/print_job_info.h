// The facts of the print job being processed: the spooler's job number,
// document, user and machine names, the page settings of its device mode
// and its page counts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/registry.h"

// Where the port monitor leaves the job's facts for the processor (always
// this path, whatever "reg.ini" says).
constexpr const char* kJobInfoKeyPath = "SOFTWARE\\Ulmer\\HeskPort";

struct CPrintJobInfo {
  // Reads the hand-off values; false when the key cannot be opened or a read
  // fails (what was read so far stays).
  bool ReadFromRegistry(win::HKEY root, const char* keyPath);
  // Replaces the facts with the spooler's record of the job; non-zero on
  // success, and nothing changes when the printer cannot be opened.
  int ReadFromSpooler(const char* printerName, uint32_t jobId);
  void Dump() const;

  uint32_t JobID = 0;
  std::string PrintDocumentName;  // at most 260 characters
  std::string UserName;
  std::string MachineName;
  int32_t Orientation = 1;  // 1 portrait, 2 landscape
  int32_t PaperSize = 1;    // 1 Letter, 5 Legal, ...
  int32_t PaperLength = 0;  // tenths of a millimetre
  int32_t PaperWidth = 0;
  int32_t PrintQuality = 300;
  int32_t dmScale = 100;
  int32_t Copies = 1;
  int32_t Collate = 1;
  int32_t TotalPages = 1;
  int32_t PagesPrinted = 0;
};
