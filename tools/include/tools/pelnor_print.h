// PelnorPrint: prints the product's sample page, one band per savings level,
// or one bitmap file, with the ink saving applied (never as a check
// document, so the check-recognition library is not needed).
#pragma once
#include <string>
#include <vector>

#include "tools/print_command_line.h"

class CAppConfig;

// The whole program: the exit code is -1 for the usage text, 0 when the page
// was printed and 1 when it was not (the reason is shown in a message box).
int RunPelnorPrint(const std::vector<std::string>& arguments);

// "Sample.bmp" of the installation folder on the printer; whether it was printed.
bool PrintSamplePage(CAppConfig& configuration, const std::string& printerName);
// A bitmap file placed on the printer as the command says; whether it was
// printed (a bitmap that cannot be drawn prints no page).
bool PrintBitmapFile(const CAppConfig& configuration, const PrintCommand& command);
