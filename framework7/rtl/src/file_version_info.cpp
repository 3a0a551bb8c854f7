/*
 * Reads a file's Windows version resource and turns it into CFileVersionInfo fields.
 * ReadFileVersionBlock loads the raw resource and lists its translations. For the first
 * translation only, it looks up the ten standard string values into a map keyed by translation and
 * name. Fill then reads those keys back, so any value not found becomes empty text.
 */
#include "framework7/rtl/file_version_info.h"

#include <cstdio>

#include "platform/version.h"

namespace fw7 {

namespace {
// The ten string names queried for each file; Fill reads the same names back by key.
const char* const kVersionNames[] = {"CompanyName",      "FileDescription", "FileVersion", "InternalName",
                                     "LegalCopyright",   "LegalTrademarks", "OriginalFilename",
                                     "ProductName",      "ProductVersion",  "Comments"};

// Writes the low word first, then the high word, as four uppercase hex digits each: 0x04B00409
// gives 040904B0, eight characters plus the terminator that key[9] holds.
std::string TranslationKey(std::uint32_t translation) {
  char key[9];
  std::snprintf(key, sizeof key, "%04X%04X", unsigned(translation & 0xFFFF), unsigned(translation >> 16));
  return key;
}
}  // namespace

std::optional<TVersionBlock> ReadFileVersionBlock(const std::string& fileName) {
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  // A size of 0 means no version resource could be read, which gives nullopt rather than an empty
  // block.
  if (size == 0) return std::nullopt;
  std::string data(size, '\0');
  if (!win::GetFileVersionInfoA(fileName.c_str(), handle, size, data.data())) return std::nullopt;
  TVersionBlock block;
  void* value = nullptr;
  win::UINT length = 0;
  // Without a translation table the block is returned with no translations and no strings.
  if (!win::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length)) return block;
  // Each entry is four bytes, assembled low byte first, so bytes 09 04 B0 04 give 0x04B00409; a
  // trailing partial entry is skipped.
  for (win::UINT i = 0; i + 4 <= length; i += 4) {
    const auto* b = static_cast<const unsigned char*>(value) + i;
    block.translations.push_back(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                 std::uint32_t(b[3]) << 24);
  }
  if (block.translations.empty()) return block;
  const std::string key = TranslationKey(block.translations.front());
  for (const char* name : kVersionNames) {
    const std::string path = "\\StringFileInfo\\" + key + "\\" + name;
    // Missing or null values are left out of the map, and each found value is cut at its first
    // zero byte and at the reported length.
    if (win::VerQueryValueA(data.data(), path.c_str(), &value, &length) && value)
      block.strings[key + "\\" + name] = std::string(static_cast<const char*>(value)).substr(0, length);
  }
  return block;
}

CFileVersionInfo::CFileVersionInfo(const std::string& fileName) : CFileVersionInfo(fileName, ReadFileVersionBlock(fileName)) {}

CFileVersionInfo::CFileVersionInfo(const std::string& /*fileName*/, const std::optional<TVersionBlock>& block) {
  // File names need no code page conversion here: the platform's names are
  // the bytes the caller gave, of any length.
  Fill(block);
}

void CFileVersionInfo::Fill(const std::optional<TVersionBlock>& block) {
  // Without a block or a translation, the fields keep their previous values.
  if (!block || block->translations.empty()) return;
  const std::string key = TranslationKey(block->translations.front());
  // Looks up the same translation-qualified key that ReadFileVersionBlock stored, giving empty
  // text when it is absent.
  auto query = [&](const char* name) {
    auto it = block->strings.find(key + "\\" + name);
    return it == block->strings.end() ? std::string() : it->second;
  };
  CompanyName = query("CompanyName");
  FileDescription = query("FileDescription");
  // FileVersion and ProductVersion are objects parsed from their text rather than plain strings.
  FileVersion()->SetText(query("FileVersion"));
  InternalName = query("InternalName");
  LegalCopyright = query("LegalCopyright");
  LegalTrademarks = query("LegalTrademarks");
  OriginalFilename = query("OriginalFilename");
  ProductName = query("ProductName");
  ProductVersion()->SetText(query("ProductVersion"));
  Comments = query("Comments");
}

}  // namespace fw7
