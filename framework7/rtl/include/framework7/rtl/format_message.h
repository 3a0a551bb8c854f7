// The bracketed log-line forms of the executable components and the trace.
#pragma once
#include <string>

#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CFormatMessage {
 public:
  // "[@<date time>] Text".
  static std::string Timestamped(const std::string& text);
  // "[Prefix] Text".
  static std::string Prefixed(const std::string& prefix, const std::string& text);
  // "[Prefix(Code)] Text".
  static std::string PrefixedCode(const std::string& prefix, int code, const std::string& text);
  static std::string Error(const std::string& text);
  static std::string ErrorCode(int code, const std::string& text);
  // "ClassName: message".
  static std::string FromException(const Exception& e);
};

}  // namespace fw7
