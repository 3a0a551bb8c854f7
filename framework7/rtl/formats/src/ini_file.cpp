/*
 * Reads and writes an INI file by going through an in-memory IniDocument. Each query reads and
 * parses the whole file again, and each change loads, edits and saves the whole document. Load
 * turns any read or parse failure into an empty document, so queries fall back to their defaults.
 * LoadForChange throws instead, so a file that cannot be read or parsed is never replaced by an
 * edited empty document. Save writes a temporary file beside the target and renames it over the
 * target.
 */
#include "fwformats/ini_file.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fwformats/format_error.h"

namespace fwformats {

namespace fs = std::filesystem;

namespace {

// The whole file, or false when it exists but cannot be read within the limit.
bool ReadWhole(const std::string& fileName, std::string& text, bool& exists) {
  std::error_code ec;
  exists = fs::exists(fileName, ec);
  // A missing file is not a failure: the result is true with the text left empty, so reads see an
  // empty document and a change creates the file.
  if (!exists) return !ec;
  auto size = fs::file_size(fileName, ec);
  if (ec || size > kMaxIniTextSize) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  // The file can grow between the size check and the read, so the text actually read is checked
  // against the limit again.
  return text.size() <= kMaxIniTextSize;
}

}  // namespace

IniDocument IniFile::Load() const {
  std::string text;
  bool exists = false;
  if (!ReadWhole(fileName_, text, exists)) return {};
  try {
    return IniDocument::Parse(text);
  } catch (const FormatError&) {
    return {};
  }
}

IniDocument IniFile::LoadForChange() const {
  std::string text;
  bool exists = false;
  // A parse FormatError from the next line also propagates, so the caller's edit and Save never
  // run on content that failed to load.
  if (!ReadWhole(fileName_, text, exists)) throw FormatError(FormatErrorKind::IniWriteFailed, fileName_);
  return IniDocument::Parse(text);
}

void IniFile::Save(const IniDocument& document) const {
  // A name of its own, so that two writers never share the new file.
  const std::string temp = fileName_ + ".new" + std::to_string(std::random_device{}());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string text = document.ToText();
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    // The stream's state is checked after flush, so a temporary file that failed to open or to
    // write is removed before the error is raised.
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw FormatError(FormatErrorKind::IniWriteFailed, fileName_);
    }
  }
  std::error_code ec;
  // The target keeps its old content until the rename, so a failed write leaves it intact.
  fs::rename(temp, fileName_, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw FormatError(FormatErrorKind::IniWriteFailed, fileName_);
  }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  std::string value;
  if (Load().ReadString(section, key, value)) return value;
  return std::string(defaultValue);
}

bool IniFile::SectionExists(std::string_view section) const { return Load().SectionExists(section); }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Load().ValueExists(section, key);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const { return Load().ReadSection(section); }

std::vector<std::string> IniFile::ReadSections() const { return Load().ReadSections(); }

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniDocument doc = LoadForChange();
  doc.WriteString(section, key, value);
  Save(doc);
}

void IniFile::EraseSection(std::string_view section) {
  IniDocument doc = LoadForChange();
  doc.EraseSection(section);
  Save(doc);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  IniDocument doc = LoadForChange();
  doc.DeleteKey(section, key);
  Save(doc);
}

}  // namespace fwformats
