// The program's parameters (unit KuSysUtils, class CCommandLine): counted
// from 1, parameter 0 being the program. Each operation reads the process's
// own parameters unless a list is handed to it.
#pragma once
#include <string>
#include <vector>

namespace fw6 {

class CCommandLine {
 public:
  using TParams = std::vector<std::string>;

  // The process's parameters, split by the Windows rules (quotes removed).
  static TParams Params();
  // Parameters 1 to n joined by one blank; empty without parameters.
  static std::string ArgumentsText(const TParams& params = Params());
  // The text equals "-Embedding", letter case ignored.
  static bool IsEmbedding(const std::string& text);
  // The number of the first parameter that contains prefix (letter case
  // ignored), -1 when none does.
  static int IndexOfSwitch(const std::string& prefix, const TParams& params = Params());
  // defaultValue when no parameter contains prefix; otherwise that parameter
  // without as many leading characters as prefix has.
  static std::string SwitchValue(const std::string& prefix, const std::string& defaultValue,
                                 const TParams& params = Params());
  // SwitchValue as an integer (EConvertError for a non-number); true when not 0.
  static bool SwitchBool(const std::string& prefix, bool defaultValue, const TParams& params = Params());
};

}  // namespace fw6
