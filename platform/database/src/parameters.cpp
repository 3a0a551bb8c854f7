#include "platform/database/parameters.h"

#include <strings.h>

#include <cctype>

#include "platform/database/errors.h"

namespace ado {
namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

TParameter* TParameters::FindParam(const std::string& name) {
  for (TParameter& parameter : items_)
    if (strcasecmp(parameter.Name.c_str(), name.c_str()) == 0) return &parameter;
  return nullptr;
}

TParameter& TParameters::ParamByName(const std::string& name) {
  if (TParameter* parameter = FindParam(name)) return *parameter;
  throw EDatabaseError("Parameter '" + name + "' not found");
}

TParameter& TParameters::Add(const std::string& name) {
  items_.push_back(TParameter{name, TFieldType::ftUnknown, Variant()});
  return items_.back();
}

std::string ParseParameters(const std::string& sql, std::vector<std::string>& names) {
  names.clear();
  std::string out;
  out.reserve(sql.size());
  const std::size_t n = sql.size();
  std::size_t at = 0;
  auto copyUntil = [&](std::size_t end) {
    end = std::min(end, n);
    out.append(sql, at, end - at);
    at = end;
  };
  while (at < n) {
    char c = sql[at];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : c;
      std::size_t end = at + 1;
      while (end < n) {
        if (sql[end] == close) {
          if (close != ']' && end + 1 < n && sql[end + 1] == close) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      copyUntil(end + 1);
    } else if (c == '-' && at + 1 < n && sql[at + 1] == '-') {
      std::size_t end = sql.find('\n', at);
      copyUntil(end == std::string::npos ? n : end + 1);
    } else if (c == '/' && at + 1 < n && sql[at + 1] == '*') {
      std::size_t end = sql.find("*/", at + 2);
      copyUntil(end == std::string::npos ? n : end + 2);
    } else if (c == ':' && at + 1 < n && sql[at + 1] == ':') {
      out += ':';
      at += 2;
    } else if (c == ':' && at + 1 < n && IsNameChar(sql[at + 1])) {
      std::size_t end = at + 1;
      while (end < n && IsNameChar(sql[end])) ++end;
      std::string name = sql.substr(at + 1, end - at - 1);
      std::size_t position = 0;
      while (position < names.size() && strcasecmp(names[position].c_str(), name.c_str()) != 0) ++position;
      if (position == names.size()) names.push_back(name);
      out += "?" + std::to_string(position + 1);
      at = end;
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

}  // namespace ado
