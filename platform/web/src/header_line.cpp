#include <cctype>

#include "platform/web/http.h"

namespace web {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ParseHeaderLine(std::string_view line, std::string& name, std::string& value) {
  const std::size_t colon = line.find(':');
  // A line that begins with a blank continues the previous one: not a header of its own.
  if (colon == std::string_view::npos || colon == 0 || std::isspace(static_cast<unsigned char>(line[0]))) return false;
  const std::string_view key = Trim(line.substr(0, colon));
  // A header name is one token: the status line and folded lines are not headers.
  for (char c : key)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
  if (key.empty()) return false;
  name.assign(key);
  value.assign(Trim(line.substr(colon + 1)));
  return true;
}

}  // namespace web
