/*
 * Parses a line-based UI test script into UiStep records. Each line that is not blank and does not
 * start with '#' holds a verb, a name and verb-specific arguments. Errors throw UiScriptError with
 * the 1-based line number, or 0 for an oversized script. Scripts are limited in both bytes and
 * steps.
 */
#include "vcl/engines/ui_script.h"

#include <charconv>

namespace vcl {
namespace {

// Leaves rest just after the word, with the following blanks still in place, so callers can see
// raw remaining text.
std::string_view NextWord(std::string_view& rest) {
  const auto start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const auto end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return word;
}

std::string_view TrimBlanks(std::string_view s) {
  const auto start = s.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const auto end = s.find_last_not_of(" \t");
  return s.substr(start, end - start + 1);
}

// Only "\n" and "\\" are escapes; any other backslash, including a trailing one, is kept. For
// example, "a\nb" written in the script becomes 'a', a newline, 'b'.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
      out += value[++i] == 'n' ? '\n' : '\\';
    } else {
      out += value[i];
    }
  }
  return out;
}

// The whole word must be a decimal in [-100000, 100000]. "12px" fails because from_chars stops
// before the end, and an empty word fails as well.
int Coordinate(std::string_view word, int line) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < -100000 || value > 100000)
    throw UiScriptError(line, "bad coordinate '" + std::string(word) + "'");
  return value;
}

UiStep ParseLine(std::string_view text, int line) {
  std::string_view rest = text;
  const std::string_view verb = NextWord(rest);
  static const struct {
    std::string_view verb;
    UiStepKind kind;
  } verbs[] = {{"wait", UiStepKind::Wait}, {"set", UiStepKind::Set},   {"click", UiStepKind::Click},
               {"mouse", UiStepKind::Mouse}, {"dump", UiStepKind::Dump}, {"grab", UiStepKind::Grab},
               {"close", UiStepKind::Close}};
  UiStep step;
  step.kind = UiStepKind::Wait;
  step.line = line;
  // kind starts as Wait only until the table lookup sets it; an unknown verb throws before kind is
  // used.
  bool known = false;
  for (const auto& v : verbs)
    if (v.verb == verb) step.kind = v.kind, known = true;
  if (!known) throw UiScriptError(line, "unknown step '" + std::string(verb) + "'");
  step.name = std::string(NextWord(rest));
  // Every verb needs a name, close included.
  if (step.name.empty()) throw UiScriptError(line, std::string(verb) + " needs a name");

  switch (step.kind) {
    case UiStepKind::Set:
      // Only one separator is removed, so "set f  x " gives the argument " x ", keeping its
      // blanks.
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
      step.argument = Unescape(rest);
      return step;
    case UiStepKind::Dump:
    case UiStepKind::Grab:
      // The file argument is trimmed but may contain inner spaces.
      step.argument = std::string(TrimBlanks(rest));
      if (step.argument.empty()) throw UiScriptError(line, std::string(verb) + " needs a file");
      return step;
    case UiStepKind::Mouse: {
      static const struct {
        std::string_view word;
        UiMouseAction action;
      } actions[] = {{"click", UiMouseAction::Click}, {"dblclick", UiMouseAction::DoubleClick},
                     {"press", UiMouseAction::Press}, {"move", UiMouseAction::Move},
                     {"release", UiMouseAction::Release}};
      const std::string_view word = NextWord(rest);
      known = false;
      for (const auto& a : actions)
        if (a.word == word) step.mouse = a.action, known = true;
      if (!known) throw UiScriptError(line, "unknown mouse action '" + std::string(word) + "'");
      // A missing coordinate arrives as an empty word and is reported as a bad coordinate.
      step.x = Coordinate(NextWord(rest), line);
      step.y = Coordinate(NextWord(rest), line);
      break;
    }
    default:
      break;
  }
  // Words left over after a wait, click, close or mouse step are an error.
  if (!TrimBlanks(rest).empty()) throw UiScriptError(line, "unexpected '" + std::string(TrimBlanks(rest)) + "'");
  return step;
}

}  // namespace

std::vector<UiStep> ParseUiScript(std::string_view text) {
  if (text.size() > kUiScriptMaxBytes) throw UiScriptError(0, "script larger than 1 MiB");
  std::vector<UiStep> steps;
  int line = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view row = text.substr(0, end);
    // A final line without '\n' is still read.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line;
    // Strips the '\r' of CRLF line endings.
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const std::string_view trimmed = TrimBlanks(row);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The check runs before the push, so exactly kUiScriptMaxSteps steps pass and the next one
    // throws.
    if (steps.size() == kUiScriptMaxSteps) throw UiScriptError(line, "more than 10000 steps");
    // The untrimmed row is passed on; NextWord skips leading blanks itself.
    steps.push_back(ParseLine(row, line));
  }
  return steps;
}

}  // namespace vcl
