#include "tools/print_command_line.h"

#include "tools/argument_text.h"

const char* const kPrintUsageText =
    "\n"
    "PelnorPrint - A Bitmap Printing Program\n"
    "\n"
    "Usage: PelnorPrint [-sample [<PrinterName>]| <PrinterName> <BitmapFileName> <BitmapRes> [-noscale]]\n"
    "\n"
    "Examples:\n"
    "  PelnorPrint -sample \"Office Laser\"\n"
    "      prints the sample page on the printer \"Office Laser\"\n"
    "  PelnorPrint \"Office Laser\" page.bmp 300\n"
    "      prints the 300 dpi bitmap page.bmp scaled to the whole page\n"
    "  PelnorPrint \"Office Laser\" photo.bmp 600 -noscale\n"
    "      prints the 600 dpi bitmap photo.bmp at its natural size, centred on the target area\n";

PrintCommand ParsePrintCommandLine(const std::vector<std::string>& arguments) {
  PrintCommand command;
  if (!arguments.empty() && IsSwitch(arguments[0], "-sample")) {
    command.action = PrintCommand::kSamplePage;
    if (arguments.size() >= 2) command.printerName = arguments[1];
    return command;
  }
  if (arguments.size() != 3 && arguments.size() != 4) return command;
  command.resolution = DecimalArgument(arguments[2]);
  if (command.resolution <= 0) return command;
  command.action = PrintCommand::kBitmapFile;
  command.printerName = arguments[0];
  command.bitmapFileName = arguments[1];
  command.noScale = arguments.size() == 4 && IsSwitch(arguments[3], "-noscale");
  return command;
}
