// PelnorPrint: prints the product's sample page, one band per savings level,
// or one bitmap file, with the ink saving applied (never as a check
// document, so the check-recognition library is not needed).
#pragma once
#include <string>
#include <vector>

#include "tools/print_command_line.h"

class CAppConfig;

// The whole program: the exit code is -1 for the usage text, else 0
// whatever happened (failures are shown in message boxes).
int RunPelnorPrint(const std::vector<std::string>& arguments);

// "Sample.bmp" of the installation folder on the printer.
void PrintSamplePage(CAppConfig& configuration, const std::string& printerName);
// A bitmap file placed on the printer as the command says.
void PrintBitmapFile(const CAppConfig& configuration, const PrintCommand& command);
