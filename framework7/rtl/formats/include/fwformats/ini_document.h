// The ini text engine of both framework generations, with the reading rules
// of Windows' private-profile functions: "[section]" lines, "key=value"
// lines, ";" comment lines; section and key names compare without regard to
// case and are trimmed, values are trimmed and lose one pair of enclosing
// quotes; the first section and the first key of a name win. Lines the engine
// does not change are written back as they were.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fwformats {

// Larger texts are refused: a settings file is a few kilobytes.
inline constexpr std::size_t kMaxIniTextSize = 4u << 20;

class IniDocument {
 public:
  IniDocument() = default;
  // Parses a text (LF or CR LF lines); above kMaxIniTextSize raises IniTooLarge.
  static IniDocument Parse(std::string_view text);
  // The text with CR LF line ends.
  std::string ToText() const;

  bool ReadString(std::string_view section, std::string_view key, std::string& value) const;
  bool SectionExists(std::string_view section) const;  // the section has a key
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names
  std::vector<std::string> ReadSections() const;

  // Names and values with line breaks, keys with "=" and sections with "]"
  // raise IniInvalidText: they would turn into other lines when read back.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Line {
    std::string raw;
    std::string key;  // empty for comments, blanks and other text
    std::string value;
    bool isKey = false;
  };
  struct Section {
    std::string name;
    bool hasHeader = false;  // false only for the lines before the first section
    std::string header;
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  static const Line* FindKey(const Section& s, std::string_view key);

  std::vector<Section> sections_{Section{}};
};

}  // namespace fwformats
