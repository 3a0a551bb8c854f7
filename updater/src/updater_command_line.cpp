#include "updater/updater_command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "delphi/format.h"
#include "framework6/rtl/exceptions.h"

namespace rumbo {

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// One leading and one trailing double quote removed.
std::string Unquoted(std::string text) {
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

UpdaterCommandLine ParseUpdaterCommandLine(const std::vector<std::string>& arguments) {
  UpdaterCommandLine line;
  for (const auto& argument : arguments) {
    if (SameText(argument, "/regserver") || SameText(argument, "-regserver")) line.mode = UpdaterCommandLine::Mode::Register;
    if (SameText(argument, "/unregserver") || SameText(argument, "-unregserver"))
      line.mode = UpdaterCommandLine::Mode::Unregister;
  }
  if (line.mode != UpdaterCommandLine::Mode::Nothing) return line;
  if (!arguments.empty() && SameText(arguments[0], "-Embedding")) {
    line.mode = UpdaterCommandLine::Mode::Embedding;
    return line;
  }
  if (arguments.size() < 2) return line;
  line.mode = UpdaterCommandLine::Mode::Update;
  line.location = Unquoted(arguments[0]);
  line.program = Unquoted(arguments[1]);
  if (arguments.size() >= 3) {
    const std::string windowClass = Unquoted(arguments[2]);
    if (!windowClass.empty() && windowClass[0] != '/') line.windowClass = windowClass;
  }
  for (const auto& argument : arguments) {
    if (Upper(argument).find("/AUTORESTART=") == std::string::npos) continue;
    const std::string value = argument.substr(Upper(argument).find("/AUTORESTART=") + 13);
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
      throw fw6::CConvertException(delphi::Format("'%s' is not a valid integer value", value));
    line.autoRestart = number != 0;
    break;
  }
  return line;
}

}  // namespace rumbo
