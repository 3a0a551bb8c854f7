// Windows command lines. The rule is that of the C runtime's start-up code
// since 2008 (the one our programs' peers were built with):
//
// - Blanks (space, tab) before the program name are skipped; a line of
//   blanks only has no arguments.
// - The program name: a double quote only toggles quoting, backslashes are
//   plain characters, and the name ends at the first unquoted blank. A
//   program name therefore never holds a double quote (Windows file names
//   cannot either).
// - Every further argument: 2n backslashes and a quote give n backslashes and
//   toggle quoting; 2n+1 backslashes and a quote give n backslashes and a
//   literal quote; backslashes not before a quote are literal; inside quotes,
//   "" gives a literal quote and quoting goes on. An argument ends at an
//   unquoted blank; "" on its own is an empty argument and is kept.
// - Any other character, NUL included, is part of the argument.
#include <fstream>
#include <iterator>

#include "platform/process.h"

namespace win {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view line, size_t& i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
}

std::string ReadProgramName(std::string_view line, size_t& i) {
  std::string name;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

std::string ReadArgument(std::string_view line, size_t& i) {
  std::string argument;
  bool quoted = false;
  while (i < line.size()) {
    size_t backslashes = 0;
    while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
    if (i < line.size() && line[i] == '"') {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
        ++i;
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        argument += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    argument.append(backslashes, '\\');
    if (i == line.size() || (!quoted && IsBlank(line[i]))) break;
    argument += line[i++];
  }
  return argument;
}

bool NeedsQuotes(const std::string& argument) {
  return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
}

std::string QuoteProgramName(const std::string& name) {
  std::string plain;
  for (char c : name)
    if (c != '"') plain += c;  // cannot be written under the program-name rule
  return NeedsQuotes(plain) ? "\"" + plain + "\"" : plain;
}

std::string QuoteArgument(const std::string& argument) {
  return NeedsQuotes(argument) ? QuotedCommandLineArgument(argument) : argument;
}

}  // namespace

std::string QuotedCommandLineArgument(std::string_view argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');  // they stand before the closing quote
  quoted += '"';
  return quoted;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  size_t i = 0;
  SkipBlanks(commandLine, i);
  if (i == commandLine.size()) return arguments;
  arguments.push_back(ReadProgramName(commandLine, i));
  for (;;) {
    SkipBlanks(commandLine, i);
    if (i == commandLine.size()) break;
    arguments.push_back(ReadArgument(commandLine, i));
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += i == 0 ? QuoteProgramName(arguments[i]) : QuoteArgument(arguments[i]);
  }
  return line;
}

LPSTR GetCommandLineA() {
  // Our own argv, as the kernel holds it, joined back into one line.
  static std::string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      arguments.push_back(raw.substr(start, end - start));
      start = end + 1;
    }
    return JoinCommandLine(arguments);
  }();
  return line.data();
}

}  // namespace win
