/*
 * Splits paths at the last '/' or '\'. This gives the directory with its trailing separator and
 * the file name. The extension runs from the last dot of the name only, so "dir.v2/file.tar.gz"
 * gives ".gz". ChangeFileExt swaps that extension, or removes it when extension is empty.
 */
#include "delphi/file_names.h"

namespace delphi {

namespace {
std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string ExtractFilePath(const std::string& path) {
  const auto at = LastSeparator(path);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
  const auto at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  return path.substr(0, path.size() - ExtractFileExt(path).size()) + extension;
}

}  // namespace delphi
