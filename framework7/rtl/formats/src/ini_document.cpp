/*
 * Keeps an ini text as a list of sections, each holding its original header and lines, so that
 * lines nobody changes are written back as they were. Parse sorts each line once into a section
 * header, a key line or other text, and stores the trimmed, unquoted name and value beside the raw
 * text. Lookups compare against these stored names without regard to case and take the first
 * match. Writes replace or insert Line records, building new raw text only for the lines they
 * touch. The first entry of sections_ has no header and holds the lines before any "[".
 */
#include "fwformats/ini_document.h"

#include <algorithm>

#include "fwformats/format_error.h"

namespace fwformats {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only ASCII letters change case; other bytes must match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Upper(x) == Upper(y);
         });
}

std::string Unquote(std::string_view v) {
  // "'x'" becomes x; a lone quote or a mismatched pair stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void CheckName(std::string_view name, std::string_view forbidden) {
  // A name that is empty once trimmed is refused as well.
  if (Trim(name).empty() || HasLineBreak(name) || name.find_first_of(forbidden) != std::string_view::npos)
    throw FormatError(FormatErrorKind::IniInvalidText, std::string(name));
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  if (text.size() > kMaxIniTextSize) throw FormatError(FormatErrorKind::IniTooLarge);
  IniDocument doc;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without LF is still taken.
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = (end == std::string_view::npos) ? text.size() : end + 1;
    // Dropping the CR makes CR LF and LF lines give the same raw text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      Section s;
      s.hasHeader = true;
      // The whole raw line is kept, including anything after "]".
      s.header = std::string(raw);
      std::size_t close = t.find(']');
      // "[ Main ] x" gives the name "Main"; without "]" the rest of the line is the name.
      s.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      doc.sections_.push_back(std::move(s));
      continue;
    }
    Line line;
    line.raw = std::string(raw);
    if (!t.empty() && t.front() != ';') {
      std::size_t eq = t.find('=');
      line.isKey = true;
      // A line without "=" becomes a key with an empty value; "=x" gives an empty key and is then
      // treated as other text.
      line.key = std::string(Trim(t.substr(0, eq)));
      if (eq != std::string_view::npos) line.value = Unquote(Trim(t.substr(eq + 1)));
      if (line.key.empty()) line.isKey = false;
    }
    // sections_ is never empty, so lines before the first header go to the headerless section.
    doc.sections_.back().lines.push_back(std::move(line));
  }
  return doc;
}

std::string IniDocument::ToText() const {
  std::string text;
  for (const Section& s : sections_) {
    // Every line gets CR LF, the last one included, even if the parsed text lacked it.
    if (s.hasHeader) text += s.header + "\r\n";
    for (const Line& l : s.lines) text += l.raw + "\r\n";
  }
  return text;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  name = Trim(name);
  for (const Section& s : sections_)
    if (s.hasHeader && SameName(s.name, name)) return &s;
  return nullptr;
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniDocument*>(this)->FindSection(name));
}

const IniDocument::Line* IniDocument::FindKey(const Section& s, std::string_view key) {
  key = Trim(key);
  for (const Line& l : s.lines)
    if (l.isKey && SameName(l.key, key)) return &l;
  return nullptr;
}

bool IniDocument::ReadString(std::string_view section, std::string_view key, std::string& value) const {
  const Section* s = FindSection(section);
  const Line* l = s ? FindKey(*s, key) : nullptr;
  if (!l) return false;
  value = l->value;
  return true;
}

// A section that has a header but no key lines reports false.
bool IniDocument::SectionExists(std::string_view section) const { return !ReadSection(section).empty(); }

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && FindKey(*s, key);
}

std::vector<std::string> IniDocument::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.isKey) keys.push_back(l.key);
  return keys;
}

std::vector<std::string> IniDocument::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_)
    if (s.hasHeader) names.push_back(s.name);
  return names;
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckName(section, "]");
  CheckName(key, "=");
  if (HasLineBreak(value)) throw FormatError(FormatErrorKind::IniInvalidText, std::string(value));
  const std::string keyName(Trim(key));
  Section* s = FindSection(section);
  if (!s) {
    Section added;
    added.hasHeader = true;
    added.name = std::string(Trim(section));
    // A new header holds the trimmed name.
    added.header = "[" + added.name + "]";
    sections_.push_back(std::move(added));
    s = &sections_.back();
  }
  Line line;
  line.isKey = true;
  line.key = keyName;
  line.value = std::string(value);
  if (const Line* found = FindKey(*s, keyName)) {
    // The found key's spelling is kept, but its old raw text (spacing, quotes) is replaced.
    line.key = found->key;
    line.raw = found->key + "=" + line.value;
    *const_cast<Line*>(found) = std::move(line);
    return;
  }
  line.raw = keyName + "=" + line.value;
  // After the section's last non-blank line, so blank separators stay at its end.
  auto at = s->lines.end();
  while (at != s->lines.begin() && Trim((at - 1)->raw).empty()) --at;
  s->lines.insert(at, std::move(line));
}

void IniDocument::EraseSection(std::string_view section) {
  section = Trim(section);
  // Removes every section of this name, not only the first one that lookups find.
  std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && SameName(s.name, section); });
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section))
    if (const Line* l = FindKey(*s, key)) s->lines.erase(s->lines.begin() + (l - s->lines.data()));
}

}  // namespace fwformats
