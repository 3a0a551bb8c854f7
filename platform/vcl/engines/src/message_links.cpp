#include "vcl/engines/message_links.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace vcl {
namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach std::tolower as negative
// values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Only s is lowered, so the prefix must already be lowercase; "MAILTO:x" then matches "mailto:".
bool StartsWithNoCase(const std::string& s, const std::string& lowerPrefix) {
  return s.size() >= lowerPrefix.size() && Lower(s.substr(0, lowerPrefix.size())) == lowerPrefix;
}

// Every byte up to and including the space (0x20) counts as blank, so control characters are
// trimmed too.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool IsLinkBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool LooksLikeLink(const std::string& text) {
  const std::string l = Lower(text);
  for (const char* marker : {"www.", "http://", "https://", "file://", "@"})
    if (l.find(marker) != std::string::npos) return true;
  return false;
}

// Keeps only the subject and body fields of a mail link's query.
std::string MailTarget(const std::string& link) {
  const std::string rest = link.substr(7);
  const size_t q = rest.find('?');
  const std::string address = rest.substr(0, q);
  // An empty result is how a missing address is reported; LinkShellTarget turns it into nullopt.
  if (address.empty() || address.find_first_of("\r\n") != std::string::npos) return {};
  std::string kept;
  if (q != std::string::npos) {
    const std::string query = rest.substr(q + 1);
    size_t start = 0;
    // The loop uses <= so that the field after the last '&' is also read; start then passes the
    // end and the loop stops.
    while (start <= query.size()) {
      size_t amp = query.find('&', start);
      if (amp == std::string::npos) amp = query.size();
      const std::string field = query.substr(start, amp - start);
      // Field names match in any case but keep their own spelling, and their order is kept; "cc=a"
      // is dropped, so the example above ends as "?Subject=Hi&body=T".
      if (StartsWithNoCase(field, "subject=") || StartsWithNoCase(field, "body="))
        kept += (kept.empty() ? "?" : "&") + field;
      start = amp + 1;
    }
  }
  return "mailto:" + address + kept;
}

// stat follows the path, and a missing path, a folder or any file with an execute bit set for any
// user is refused.
bool IsOpenableFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return false;
  const std::string l = Lower(path);
  // The suffix test runs on the lowered path, so "run.DESKTOP" is refused as well.
  return !(l.size() >= 8 && l.compare(l.size() - 8, 8, ".desktop") == 0);
}

}  // namespace

MessageLine ParseMessageLine(const std::string& line) {
  MessageLine m;
  // An empty line returns the default MessageLine unchanged.
  if (line.empty()) return m;
  if (line == "-") {
    m.kind = MessageLine::Bevel;
    return m;
  }
  m.kind = MessageLine::Plain;
  // before holds the whole line, so every early return below leaves the line as plain text.
  m.before = line;
  const size_t hash = line.find('#');
  if (hash == std::string::npos) return m;
  std::string link, rest;
  size_t start = hash + 1;
  // A quoted link may contain spaces. Without a closing quote it runs to the end of the line and
  // rest stays empty.
  if (start < line.size() && line[start] == '"') {
    ++start;
    const size_t quote = line.find('"', start);
    link = line.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
    if (quote != std::string::npos) rest = line.substr(quote + 1);
  } else {
    size_t end = start;
    while (end < line.size() && !IsLinkBreak(line[end])) ++end;
    link = line.substr(start, end - start);
    rest = line.substr(end);
  }
  if (!LooksLikeLink(link)) return m;
  m.kind = MessageLine::Link;
  m.before = line.substr(0, hash);
  m.link = link;
  m.rest = rest;
  // The email flag depends only on an '@' being somewhere in the link.
  m.email = link.find('@') != std::string::npos;
  return m;
}

std::string NormalizeHyperLink(const std::string& url, const std::string& caption, TLinkSchemes schemes) {
  std::string text = Trim(url);
  if (text.empty()) text = Trim(caption);
  if (text.empty()) return {};
  const std::string l = Lower(text);
  const bool mailto = schemes == TLinkSchemes::SlashesOrMailto && l.find("mailto:") != std::string::npos;
  if (l.find("://") == std::string::npos && !mailto) text = "http://" + text;
  return text;
}

std::optional<std::string> LinkShellTarget(const std::string& link) {
  if (StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://")) {
    if (link.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return link;
  }
  if (StartsWithNoCase(link, "mailto:")) {
    std::string target = MailTarget(link);
    if (target.empty()) return std::nullopt;
    return target;
  }
  if (StartsWithNoCase(link, "file://")) {
    std::string path = link.substr(7);
    if (!IsOpenableFile(path)) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

}  // namespace vcl
