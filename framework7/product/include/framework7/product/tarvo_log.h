// The desktop programs' product log: one line per call, appended to a text
// file that is opened and closed for every line. Every error is swallowed.
#pragma once
#include <string>

namespace fw7 {

class CTarvoLog {
 public:
  // "mm/dd/yy hh:mm:ss" (the user's separators), a tab and the text when
  // withTime; then CR LF. The whole line is one append, so lines of two
  // programs never mix.
  static void Write(const std::string& fileName, const std::string& text, bool withTime);
};

}  // namespace fw7
