#include <cctype>

#include "platform/web/http.h"

namespace web {

std::string LocationScheme(std::string_view url) {
  while (!url.empty() && std::isspace(static_cast<unsigned char>(url.front()))) url.remove_prefix(1);
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (startsWith("https://")) return "https";
  if (startsWith("http://")) return "http";
  return {};
}

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string PercentEncodeSegment(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (Unreserved(c))
      out += char(c);
    else
      AppendEscaped(out, c);
  }
  return out;
}

std::string EncodeLocation(std::string_view url) {
  static constexpr std::string_view kReserved = ":/?#[]@!$&'()*+,;=%";
  std::string out;
  for (unsigned char c : url) {
    if (Unreserved(c) || kReserved.find(char(c)) != std::string_view::npos)
      out += char(c);
    else
      AppendEscaped(out, c);
  }
  return out;
}

std::string RedactedLocation(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t start = scheme + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  const std::size_t at = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + "***@" + std::string(url.substr(start + at + 1));
}

}  // namespace web
