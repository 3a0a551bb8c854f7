#include "updater/updater_command_line.h"

#include "delphi/text_utils.h"
#include "framework6/rtl/command_line.h"
#include "framework6/rtl/strings.h"

namespace rumbo {

namespace {

std::string Unquoted(const std::string& text) { return fw6::CString::Unquote(text, '"', '"'); }

}  // namespace

UpdaterCommandLine ParseUpdaterCommandLine(const std::vector<std::string>& arguments) {
  UpdaterCommandLine line;
  for (const auto& argument : arguments) {
    if (delphi::SameText(argument, "/regserver") || delphi::SameText(argument, "-regserver"))
      line.mode = UpdaterCommandLine::Mode::Register;
    if (delphi::SameText(argument, "/unregserver") || delphi::SameText(argument, "-unregserver"))
      line.mode = UpdaterCommandLine::Mode::Unregister;
  }
  if (line.mode != UpdaterCommandLine::Mode::Nothing) return line;
  if (!arguments.empty() && fw6::CCommandLine::IsEmbedding(arguments[0])) {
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
  fw6::CCommandLine::TParams params{std::string()};
  params.insert(params.end(), arguments.begin(), arguments.end());
  line.autoRestart = fw6::CCommandLine::SwitchBool("/AutoRestart=", true, params);
  return line;
}

}  // namespace rumbo
