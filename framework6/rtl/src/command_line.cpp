/*
 * Reads the process command line as a list of parameters and answers switch queries on it. Every
 * query here skips the first entry, the program itself.
 */
#include "framework6/rtl/command_line.h"

#include "delphi/conversions.h"
#include "delphi/text_utils.h"
#include "platform/process.h"

namespace fw6 {

CCommandLine::TParams CCommandLine::Params() { return win::SplitCommandLine(win::GetCommandLineA()); }

std::string CCommandLine::ArgumentsText(const TParams& params) {
  std::string text;
  // Joins the parameters from index 1 with single spaces; a list holding only the program gives
  // empty text.
  for (std::size_t i = 1; i < params.size(); ++i) text += (i > 1 ? " " : "") + params[i];
  return text;
}

bool CCommandLine::IsEmbedding(const std::string& text) { return delphi::SameText(text, "-Embedding"); }

// Matching ignores case and finds the prefix anywhere inside a parameter. The first matching index
// wins, and -1 means none.
int CCommandLine::IndexOfSwitch(const std::string& prefix, const TParams& params) {
  const std::string wanted = delphi::UpperCase(prefix);
  for (std::size_t i = 1; i < params.size(); ++i)
    if (delphi::UpperCase(params[i]).find(wanted) != std::string::npos) return int(i);
  return -1;
}

std::string CCommandLine::SwitchValue(const std::string& prefix, const std::string& defaultValue,
                                      const TParams& params) {
  const int index = IndexOfSwitch(prefix, params);
  if (index < 0) return defaultValue;
  const std::string& param = params[std::size_t(index)];
  // The value is whatever follows the prefix's length: prefix "/log=" with parameter
  // "/LOG=out.txt" gives "out.txt", and a parameter no longer than the prefix gives empty text.
  return prefix.size() < param.size() ? param.substr(prefix.size()) : std::string();
}

bool CCommandLine::SwitchBool(const std::string& prefix, bool defaultValue, const TParams& params) {
  // A missing switch yields the default as "1" or "0"; a present one is true when its value parses
  // to non-zero.
  return delphi::StrToInt(SwitchValue(prefix, defaultValue ? "1" : "0", params)) != 0;
}

}  // namespace fw6
