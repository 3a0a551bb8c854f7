/*
 * Builds one-line messages with a bracketed prefix: a timestamp, a free prefix, a prefix with a
 * number, the error prefix, or an exception's class name and message.
 */
#include "framework7/rtl/format_message.h"

#include "delphi/date_time.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

std::string CFormatMessage::Timestamped(const std::string& text) {
  return Format("[@%s] %s", DateTimeToStr(Now()), text);
}

std::string CFormatMessage::Prefixed(const std::string& prefix, const std::string& text) {
  return Format("[%s] %s", prefix, text);
}

std::string CFormatMessage::PrefixedCode(const std::string& prefix, int code, const std::string& text) {
  // Prefix Error, code 5 and text disk full give [Error(5)] disk full.
  return Format("[%s(%d)] %s", prefix, code, text);
}

std::string CFormatMessage::Error(const std::string& text) { return Prefixed(res::SError, text); }

std::string CFormatMessage::ErrorCode(int code, const std::string& text) {
  return PrefixedCode(res::SError, code, text);
}

std::string CFormatMessage::FromException(const Exception& e) { return std::string(e.ClassName()) + ": " + e.Message(); }

}  // namespace fw7
