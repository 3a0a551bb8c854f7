#include "platform/database/connection_string.h"

#include <strings.h>

#include "platform/database/errors.h"
#include "quoted_text.h"

namespace ado {
namespace {

constexpr std::size_t kMaxLength = 64 * 1024;

[[noreturn]] void Malformed() {
  throw EDatabaseError("Format of the initialization string does not conform to the OLE DB specification.");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimBlanks(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

bool TConnectionString::LessNoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

TConnectionString TConnectionString::Parse(const std::string& text) {
  if (text.size() > kMaxLength || text.find('\0') != std::string::npos) Malformed();
  TConnectionString result;
  std::size_t at = 0;
  const std::size_t n = text.size();
  while (at < n) {
    // The key runs to the first single "="; "==" stands for "=".
    std::string key;
    while (true) {
      if (at >= n) {
        if (!TrimBlanks(key).empty()) Malformed();
        return result;
      }
      char c = text[at];
      if (c == ';' && TrimBlanks(key).empty()) {
        key.clear();
        ++at;
        continue;
      }
      if (c == ';') Malformed();
      if (c == '=') {
        if (at + 1 < n && text[at + 1] == '=') {
          key += '=';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      key += c;
      ++at;
    }
    key = TrimBlanks(key);
    if (key.empty()) Malformed();

    while (at < n && IsBlank(text[at])) ++at;
    std::string value;
    if (at < n && (text[at] == '"' || text[at] == '\'')) {
      if (!detail::ReadQuoted(text, at, value)) Malformed();
      while (at < n && IsBlank(text[at])) ++at;
      if (at < n && text[at] != ';') Malformed();
    } else {
      std::size_t end = text.find(';', at);
      if (end == std::string::npos) end = n;
      value = TrimBlanks(text.substr(at, end - at));
      if (value.find_first_of("\"'") != std::string::npos) Malformed();
      at = end;
    }
    if (at < n) ++at;  // the ";"
    result.values_[key] = value;
  }
  return result;
}

std::string TConnectionString::Value(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

bool TConnectionString::Has(const std::string& key) const { return values_.count(key) != 0; }

std::string QuoteConnectionValue(const std::string& value) {
  // A leading "=" would read as part of "==" in the key.
  bool plain = !value.empty() && value.find_first_of(";'\"") == std::string::npos && !IsBlank(value.front()) &&
               value.front() != '=' &&
               !IsBlank(value.back());
  if (plain || value.empty()) return value;
  char quote = value.find('"') != std::string::npos && value.find('\'') == std::string::npos ? '\'' : '"';
  std::string quoted(1, quote);
  for (char c : value) {
    quoted += c;
    if (c == quote) quoted += c;
  }
  quoted += quote;
  return quoted;
}

std::string JetConnectionString(const std::string& dataSource, const std::string& password) {
  return std::string(kProviderKey) + "=" + kJetProvider + ";" + kDataSourceKey + "=" + QuoteConnectionValue(dataSource) +
         ";" + kPasswordKey + "=" + QuoteConnectionValue(password) + ";";
}

}  // namespace ado
