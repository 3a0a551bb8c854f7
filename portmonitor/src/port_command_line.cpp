#include "port_command_line.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace {

// Counts the characters of the line as if it were written out unquoted, so
// that the same template is cut at the same place whatever its quoting.
class ExpansionBudget {
 public:
  explicit ExpansionBudget(std::size_t used) : used_(used) {}
  bool Open() const { return used_ < kCommandLineExpansionLimit; }
  // Whether `size` more characters keep the line under `limit`.
  bool Fits(std::size_t size, std::size_t limit) const { return used_ + size < limit; }
  void Take(std::size_t size) { used_ += size; }

 private:
  std::size_t used_;
};

std::string ExpandArgument(std::string_view argument, PortProgram which, const PortCommandFacts& facts,
                           ExpansionBudget& budget) {
  std::string out;
  auto append = [&](const std::string& text) {
    out += text;
    budget.Take(text.size());
  };
  for (std::size_t i = 0; i < argument.size() && budget.Open(); ++i) {
    const char c = argument[i];
    const char next = i + 1 < argument.size() ? argument[i + 1] : '\0';
    if (c == '%') {
      std::string value;
      bool expanded = false;
      switch (next) {
        case '1':
          if (which == PortProgram::FollowUp) {
            expanded = true;
          } else if (budget.Fits(facts.tempFileName.size(), kCommandLineExpansionLimit)) {
            value = facts.tempFileName;
            expanded = true;
          }
          break;
        case 'h':
          if (budget.Fits(0, 239)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", facts.extraPipeHandle);
            value = hex;
            expanded = true;
          }
          break;
        case 'd':
        case 'u':
          value = FilterNameForCommandLine(next == 'd' ? facts.documentName : facts.userName);
          expanded = budget.Fits(value.size(), kCommandLineExpansionLimit);
          break;
        case '%':
          value = "%";
          expanded = true;
          break;
      }
      if (expanded) {
        append(value);
        ++i;
        continue;
      }
    }
    append(std::string(1, c));
  }
  return out;
}

}  // namespace

std::string FilterNameForCommandLine(const std::string& name) {
  std::string filtered;
  for (char c : name)
    if (std::string_view("<>\"|/\\:,").find(c) == std::string_view::npos) filtered += c;
  return filtered;
}

std::string BuildCommandLine(const std::string& command, const std::string& argumentTemplate, PortProgram which,
                             const PortCommandFacts& facts) {
  if (command.empty()) return {};
  std::vector<std::string> arguments{command};
  // A program name in front makes the template's first word follow the
  // rules of an argument rather than those of a program name.
  std::vector<std::string> words = win::SplitCommandLine("x " + argumentTemplate);
  ExpansionBudget budget(command.size() + 3);
  for (std::size_t i = 1; i < words.size() && budget.Open(); ++i) {
    if (i > 1) budget.Take(1);
    std::string argument = ExpandArgument(words[i], which, facts, budget);
    // A placeholder that expands to nothing leaves no argument behind, as it
    // would in a line split after the expansion.
    if (!argument.empty() || words[i].empty()) arguments.push_back(std::move(argument));
  }
  if (facts.tempFileUse) arguments.push_back("/File" + facts.tempFileName);
  return win::JoinCommandLine(arguments);
}
