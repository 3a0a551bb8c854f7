#include "tools/pelnor_print.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "print_tool.h"
#include "processor/app_config.h"
#include "processor/start_log.h"
#include "support/support_log.h"

int RunPelnorPrint(const std::vector<std::string>& arguments) {
  const PrintCommand command = ParsePrintCommandLine(arguments);
  if (command.action == PrintCommand::kUsage) {
    std::fputs(kPrintUsageText, stdout);
    return -1;
  }
  SetStartLog();
  bool printed = false;
  try {
    CAppConfig configuration;
    SetLogFileName(configuration.LogFileName.c_str());
    SetLogThreshold(configuration.LogLevel);
    if (command.action == PrintCommand::kSamplePage)
      printed = PrintSamplePage(configuration,
                                command.printerName.empty() ? configuration.TargetPrinterName : command.printerName);
    else
      printed = PrintBitmapFile(configuration, command);
  } catch (const std::exception& e) {
    // The configuration could not be read (no installation), or the
    // printer's own calls failed: say so.
    WriteLog("%s\r\n", e.what());
    ShowPrintError("%s", e.what());
  }
  // A caller learns whether the page went out, not only a person at the screen.
  return printed ? 0 : 1;
}
