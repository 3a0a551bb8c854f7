// PelnorPrint's command line: the sample page ("-sample" [printer]) or one
// bitmap file (printer, file, resolution ["-noscale"]).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PrintCommand {
  enum Action { kUsage, kSamplePage, kBitmapFile };
  Action action = kUsage;
  std::string printerName;  // empty with "-sample" alone: the settings' target printer
  std::string bitmapFileName;
  int32_t resolution = 0;  // the bitmap's dots per inch, > 0
  bool noScale = false;
};

// The arguments after the program name. A resolution that is no positive
// number cannot place a bitmap: such a line gets the usage text too.
PrintCommand ParsePrintCommandLine(const std::vector<std::string>& arguments);

extern const char* const kPrintUsageText;
