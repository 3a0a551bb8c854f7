// An ini file with Windows' private-profile behaviour: every read sees the
// file as it is now, every write goes to the disk at once (written to a new
// file that replaces the old one, so a crash leaves either version whole).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fwformats/ini_document.h"

namespace fwformats {

class IniFile {
 public:
  explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }

  // A missing, unreadable or oversized file reads as empty.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  // Raise IniWriteFailed when the file cannot be read whole or written, so an
  // unreadable file is never replaced by a partial one.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  // Writes are never held back; nothing to do.
  void UpdateFile() {}

 private:
  IniDocument Load() const;
  IniDocument LoadForChange() const;
  void Save(const IniDocument& document) const;

  std::string fileName_;
};

}  // namespace fwformats
