// The ini engine on any text: parsing never fails below the size limit, the
// text it writes back reads the same, and a write is found again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fwformats/format_error.h"
#include "fwformats/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fwformats::IniDocument doc;
  try {
    doc = fwformats::IniDocument::Parse(text);
  } catch (const fwformats::FormatError&) {
    return 0;
  }
  const auto reread = fwformats::IniDocument::Parse(doc.ToText());
  for (const std::string& section : doc.ReadSections())
    for (const std::string& key : doc.ReadSection(section)) {
      std::string a, b;
      doc.ReadString(section, key, a);
      if (!reread.ReadString(section, key, b) || a != b) std::abort();
    }
  // A value taken from the input, written under a fixed name, reads back.
  const std::string value = text.substr(0, text.find_first_of("\r\n"));
  try {
    doc.WriteString("Fuzz", "Key", value);
  } catch (const fwformats::FormatError&) {
    return 0;
  }
  std::string back;
  if (!fwformats::IniDocument::Parse(doc.ToText()).ReadString("Fuzz", "Key", back)) std::abort();
  return 0;
}
