// The command line of `spool`: what to do and with what. Bounded and strict:
// an unknown option, a missing value or a number out of range is refused
// with a message.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_device.h"

namespace spool {

enum class Action { Print, Cancel, Restart, Printers, Ports, Jobs, AddPrinter };

struct Command {
  Action action = Action::Printers;
  std::string printer;   // print, jobs
  std::string document;  // print: the document name (default: the file's name)
  std::string user;      // print: the job's user (default: the current user)
  std::string file;      // print: the data (default: standard input)
  std::optional<unsigned> pages;  // print --pages: the job's page count; else what the document announces
  short paperSize = 0;    // print -o media=…: a DMPAPER_ code; 0: the printer's default
  short orientation = 0;  // print -o orientation-requested=…: DMORIENT_PORTRAIT or _LANDSCAPE; 0: default
  unsigned long jobId = 0;  // cancel, restart
  std::string name;      // add-printer
  std::string folder;    // add-printer
  int dpi = 600;         // add-printer
  std::vector<platform::PaperSize> papers;  // add-printer --papers; empty: the driver's own
};

struct Parsed {
  std::optional<Command> command;
  std::string error;  // when there is no command
};

Parsed ParseArguments(const std::vector<std::string>& arguments);
std::string Usage();

}  // namespace spool
