#include "archive/kelt_command_line.h"

namespace rumbo {

namespace {

std::string Unquoted(const std::string& argument) {
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
    return argument.substr(1, argument.size() - 2);
  return argument;
}

}  // namespace

KeltCommandLine ParseKeltCommandLine(const std::vector<std::string>& arguments) {
  KeltCommandLine line;
  if (arguments.size() < 2) return line;
  const bool extract = arguments[0] == "-x";
  // "-x" needs both paths after it; a missing one is a usage error, not a guess.
  if (extract && arguments.size() < 3) return line;
  line.mode = extract ? KeltCommandLine::Mode::Extract : KeltCommandLine::Mode::Pack;
  line.folder = Unquoted(arguments[extract ? 1 : 0]);
  line.archive = Unquoted(arguments[extract ? 2 : 1]);
  return line;
}

}  // namespace rumbo
