// A version record filled from a file's version resource.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework7/rtl/version.h"

namespace fw7 {

// A file's version information block as the operating system hands it out,
// queried by path: "\VarFileInfo\Translation" gives the translation entries
// (language in the low word, code page in the high word) and
// "\StringFileInfo\<key>\<name>" the texts.
struct TVersionBlock {
  std::vector<std::uint32_t> translations;
  std::map<std::string, std::string> strings;  // "<key>\<name>" -> text
};

// Reads a file's version block through the platform's version service;
// nullopt when the file has none.
std::optional<TVersionBlock> ReadFileVersionBlock(const std::string& fileName);

class CFileVersionInfo : public CVersionInfo {
  FW7_CLASS(CFileVersionInfo, CVersionInfo)

 public:
  explicit CFileVersionInfo(const std::string& fileName);
  // The same, from a block already read (nullopt: no version resource).
  CFileVersionInfo(const std::string& fileName, const std::optional<TVersionBlock>& block);

 private:
  void Fill(const std::optional<TVersionBlock>& block);
};

}  // namespace fw7
