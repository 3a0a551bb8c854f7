// The steps of a UI script (SPARLO_UI_SCRIPT), one a line:
//   wait NAME | set NAME VALUE | click NAME | mouse NAME ACTION X Y |
//   dump NAME FILE | grab NAME FILE | close NAME
// Blank lines and lines starting with "#" are skipped. VALUE and FILE are the
// rest of the line; "\n" in a VALUE is a line break and "\\" a backslash.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

enum class UiStepKind { Wait, Set, Click, Mouse, Dump, Grab, Close };
enum class UiMouseAction { Click, DoubleClick, Press, Move, Release };

struct UiStep {
  UiStepKind kind;
  int line = 0;
  std::string name;
  std::string argument;  // set's value, dump's and grab's file
  UiMouseAction mouse = UiMouseAction::Click;
  int x = 0, y = 0;
};

// A malformed line; what() is the message without the line.
class UiScriptError : public std::runtime_error {
 public:
  UiScriptError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

inline constexpr std::size_t kUiScriptMaxBytes = 1 << 20;
inline constexpr std::size_t kUiScriptMaxSteps = 10000;

// Throws UiScriptError (line 0 for a script over the size limit).
std::vector<UiStep> ParseUiScript(std::string_view text);

}  // namespace vcl
