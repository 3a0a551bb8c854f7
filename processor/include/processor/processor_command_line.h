// PelnorRun [-std | -file] [input file] [/File<monitor's temporary file>]
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ProcessorCommandLine {
  int32_t outputMethod = 1;       // CGhostscript::STDOUT unless "-file"
  std::string inputFile;          // empty: the job comes on standard input
  std::string monitorTempFile;    // what the port monitor passed behind /File
};

// Reads the arguments after the program name: "-std" and "-file" (any case)
// choose the method, other arguments beginning with "-" are ignored; an
// argument beginning with "/File" (any case) carries the monitor's temporary
// file (the rest of it) and is never the input, nor does it change how the
// next argument is read; any other argument of "/" and letters only is ignored; the
// first remaining argument that begins with an ASCII letter or "/" is the
// input file (one beginning with a digit, a quote or another character is
// never taken). Throws std::invalid_argument for an input path longer than
// 260 characters.
ProcessorCommandLine ParseProcessorCommandLine(const std::vector<std::string>& arguments);
