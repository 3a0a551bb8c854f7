#include "updater/url.h"

#include <algorithm>
#include <cctype>

#include "platform/system.h"

namespace rumbo {

namespace {

std::string Trim(const std::string& text) {
  std::size_t start = 0, end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(start, end - start);
}

bool StartsWithText(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string FullPath(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return name;
  char folder[4096] = {};
  const win::DWORD length = win::GetCurrentDirectoryA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return name;
  std::string path(folder, length);
  return path + (path.back() == '/' ? "" : "/") + name;
}

}  // namespace

std::string CUrl::Normalize(int kind, const std::string& text, bool replaceScheme) {
  std::string result = Trim(text);
  const std::size_t scheme = result.find("://");
  if (scheme != std::string::npos) {
    if (!replaceScheme) return result;
    result = Trim(result.substr(scheme + 3));
  }
  switch (kind) {
    case Http: return "http://" + result;
    case Https: return "https://" + result;
    case Ftp: return "ftp://" + result;
    case File: return "file:///" + FullPath(result);
    default: return result;
  }
}

std::string CUrl::StripScheme(const std::string& text) {
  const std::string trimmed = Trim(text);
  const std::size_t scheme = trimmed.find("://");
  std::string rest = scheme == std::string::npos ? trimmed : Trim(trimmed.substr(scheme + 3));
  if (!rest.empty() && rest[0] == '/' && StartsWithText(trimmed, "file:///")) rest.erase(0, 1);
  return rest;
}

std::string CUrl::Host(const std::string& text) {
  const std::string rest = StripScheme(text);
  std::size_t end = rest.find('/');
  if (end == std::string::npos) end = rest.find('\\');
  return end == std::string::npos ? std::string() : rest.substr(0, end);
}

std::string CUrl::Path(const std::string& text) {
  std::string rest = StripScheme(text);
  rest.erase(0, Host(text).size());
  if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.erase(0, 1);
  const std::size_t query = rest.find('?');
  return query == std::string::npos ? rest : rest.substr(0, query);
}

}  // namespace rumbo
