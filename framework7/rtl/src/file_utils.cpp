/*
 * Wraps path, file and directory operations over std::filesystem and the delphi file name helpers.
 * The filesystem calls use their error_code forms, so failures show as false, or as the input
 * returned unchanged, instead of exceptions. Only directory creation throws, and only when the
 * directory is still missing afterwards. Combine underlies both the trailing-delimiter helper and
 * the folder search in Find.
 */
#include "framework7/rtl/file_utils.h"

#include <filesystem>

#include "framework7/rtl/exceptions.h"
#include "delphi/file_names.h"
#include "delphi/format.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/regular_file.h"

namespace fw7 {

namespace fs = std::filesystem;

// Leaves exactly one delimiter at the join. For path a and name b one is inserted; when both sides
// have one at the join, the name's first character is dropped; an empty path gives the name
// unchanged.
std::string CPath::Combine(const std::string& path, const std::string& name, char delimiter) {
  std::string result = path;
  const bool nameStarts = !name.empty() && IsDelimiter(name.front());
  if (!path.empty() && !IsDelimiter(path.back()) && !nameStarts) result += delimiter;
  if (!result.empty() && IsDelimiter(result.back()) && nameStarts)
    result += name.substr(1);
  else
    result += name;
  return result;
}

// An empty name makes Combine add one delimiter unless the path is empty or already ends with one;
// an empty path stays empty.
std::string CPath::AddTrailingDelimiter(const std::string& path) { return Combine(path, {}); }

std::string CPath::ExtractFileName(const std::string& path) { return delphi::ExtractFileName(path); }
std::string CPath::ExtractFilePath(const std::string& path) { return delphi::ExtractFilePath(path); }
std::string CPath::ExtractFileExt(const std::string& path) { return delphi::ExtractFileExt(path); }

std::string CPath::ExtractFileNameWithoutExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  // For dir/report.txt the name is report.txt and the extension .txt, leaving report; a name with
  // no extension is returned whole.
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

std::string CPath::ChangeFileExt(const std::string& path, const std::string& extension) {
  return delphi::ChangeFileExt(path, extension);
}

std::string CPath::ExpandFileName(const std::string& path) {
  std::error_code ec;
  auto absolute = fs::absolute(path, ec);
  // On error the input is returned unchanged; otherwise . and .. parts are resolved lexically,
  // without touching the disk.
  return ec ? path : absolute.lexically_normal().string();
}

bool CFile::Exists(const std::string& fileName) {
  std::error_code ec;
  // Only regular files count, so a directory or an empty name gives false.
  return !fileName.empty() && fs::is_regular_file(fileName, ec);
}

bool CFile::Delete(const std::string& fileName) {
  std::error_code ec;
  // A directory is never removed; false covers both a missing file and a failed removal.
  return fs::is_regular_file(fileName, ec) && fs::remove(fileName, ec);
}

bool CFile::Find(std::string& fileName, const std::vector<std::string>& folders) {
  if (Exists(fileName)) return true;
  // Only a bare, non-blank file name is searched further; a name with a folder part must exist
  // exactly as given.
  if (Trim(fileName).empty() || !delphi::ExtractFilePath(fileName).empty()) return false;
  const std::string expanded = CPath::ExpandFileName(fileName);
  if (Exists(expanded)) {
    fileName = expanded;
    return true;
  }
  // Folders are tried in order and the first existing match wins; fileName changes only on
  // success.
  for (const std::string& folder : folders) {
    const std::string candidate = CPath::Combine(folder, fileName);
    if (Exists(candidate)) {
      fileName = candidate;
      return true;
    }
  }
  return false;
}

bool CFile::ValidateSignature(const std::string& fileName, const std::string& signature) {
  if (signature.size() > 255) AssertionFailed(res::SValidateSignatureBuffer);
  // Compares the first signature.size() bytes read from the file with the signature.
  return platform::ReadRegularFile(fileName.c_str(), signature.size()) == signature;
}

bool CDirectory::Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

void CDirectory::Create(const std::string& path, std::string& full) {
  // full is set even when the call later throws.
  full = CPath::AddTrailingDelimiter(path);
  if (Exists(path)) return;
  std::error_code ec;
  // Intermediate folders are created too. The error code is ignored because success is judged by
  // the check below.
  fs::create_directories(path, ec);
  if (!Exists(path)) throw CIOException(Format(res::SCouldNotCreateDirectory, path));
}

void CDirectory::Ensure(const std::string& path, std::string& full) {
  full = CPath::AddTrailingDelimiter(path);
  // Create sets full again in the same way, so both paths give the same value.
  if (!Exists(path)) Create(path, full);
}

}  // namespace fw7
