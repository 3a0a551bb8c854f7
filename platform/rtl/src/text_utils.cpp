/*
 * Supplies ASCII-only case mapping, comparison, trimming and replacement helpers over string
 * views. Bytes outside A-Z and a-z are never case-mapped, so UTF-8 passes through unchanged.
 */
#include "delphi/text_utils.h"

#include <algorithm>

namespace delphi {

namespace {
char Up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Every byte up to space counts, so tabs, CR, LF and other control characters are trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Up);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Low);
  return r;
}

int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Returns the raw difference of the upper-cased bytes, not just -1 or 1: "a" against "c" gives
    // -2. When one string is a prefix of the other, the shorter sorts first.
    int d = int(static_cast<unsigned char>(Up(a[i]))) - int(static_cast<unsigned char>(Up(b[i])));
    if (d) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareStr(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool StartsText(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view text) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view text, std::string_view subText) {
  return LowerCase(text).find(LowerCase(subText)) != std::string::npos;
}

std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would be found again at the same position for ever, so the text comes back
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string r;
  std::size_t pos = 0;
  // Matches are replaced from left to right without overlap: replacing "aa" with "b" in "aaa"
  // gives "ba".
  for (std::size_t at; (at = text.find(from, pos)) != std::string_view::npos; pos = at + from.size()) {
    r.append(text.substr(pos, at - pos));
    r.append(to);
  }
  r.append(text.substr(pos));
  return r;
}

}  // namespace delphi
