#include "processor/processor_command_line.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "processor/ghostscript.h"
#include "text_compare.h"

namespace {

bool IsSlashWord(const std::string& argument) {
  return argument.size() >= 2 && argument[0] == '/' &&
         std::all_of(argument.begin() + 1, argument.end(), [](unsigned char c) { return std::isalpha(c); });
}

constexpr size_t kMaxInputPath = 260;

// The job file is named by a path that begins with a letter (a name in the
// current folder) or with "/" (an absolute path, where a Windows path begins
// with its drive letter); a digit, a quote or anything else never starts one.
bool CanBeInputFile(const std::string& argument) {
  if (argument.empty()) return false;
  const char first = argument[0];
  return first == '/' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

}  // namespace

ProcessorCommandLine ParseProcessorCommandLine(const std::vector<std::string>& arguments) {
  ProcessorCommandLine result;
  bool methodChosen = false, inputChosen = false;
  for (const std::string& argument : arguments) {
    if (!argument.empty() && argument[0] == '-') {
      if (!methodChosen && (EqualsNoCase(argument, "-std") || EqualsNoCase(argument, "-file"))) {
        result.outputMethod = EqualsNoCase(argument, "-std") ? CGhostscript::STDOUT : CGhostscript::FILEOUT;
        methodChosen = true;
      }
      continue;
    }
    // The monitor's file comes joined to "/File"; an argument after a lone
    // "/File" is judged as any other.
    if (StartsWithNoCase(argument, "/File")) {
      result.monitorTempFile = argument.substr(5);
      continue;
    }
    if (IsSlashWord(argument) || inputChosen || !CanBeInputFile(argument)) continue;
    if (argument.size() > kMaxInputPath) throw std::invalid_argument("The input file name is too long.");
    result.inputFile = argument;
    inputChosen = true;
  }
  return result;
}
