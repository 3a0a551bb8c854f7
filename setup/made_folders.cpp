#include "made_folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace setup {
namespace {

// The record: absolute paths, each ended by a zero byte (a path may hold
// any other byte). It is the installation's own file; a longer one is cut.
constexpr std::size_t kMaxRecord = 1 << 16;

std::vector<std::string> ReadRecord(const std::string& recordFile) {
  std::ifstream in(recordFile, std::ios::binary);
  std::string text(kMaxRecord, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  std::vector<std::string> folders;
  for (std::size_t from = 0, end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
    if (text[from] == '/') folders.push_back(text.substr(from, end - from));
  return folders;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

}  // namespace

std::vector<std::string> MissingFolders(const std::string& path) {
  std::vector<std::string> missing;
  std::error_code error;
  for (fs::path folder = fs::path(path).lexically_normal(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    if (folder.filename().empty()) continue;  // a trailing "/"
    // One that cannot be looked at counts as there: only what is missing is made.
    if (fs::symlink_status(folder, error).type() != fs::file_type::not_found) break;
    missing.insert(missing.begin(), folder.string());
  }
  return missing;
}

void RecordMadeFolders(const std::string& recordFile, const std::vector<std::string>& made) {
  std::vector<std::string> record;
  for (const std::vector<std::string>& folders : {ReadRecord(recordFile), made})
    for (const std::string& folder : folders)
      if (IsFolder(folder) && std::find(record.begin(), record.end(), folder) == record.end()) record.push_back(folder);
  std::error_code error;
  if (record.empty()) {
    fs::remove(recordFile, error);
    return;
  }
  const std::string temporary = recordFile + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& folder : record) out << folder << '\0';
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) fs::rename(temporary, recordFile, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot write " + recordFile + ": " + error.message());
  }
}

void RemoveMadeFolders(const std::string& recordFile) {
  std::vector<std::string> folders = ReadRecord(recordFile);
  // A folder's path is longer than its parent's: the deepest go first.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // rmdir removes only an empty folder, and no link.
  for (const std::string& folder : folders) ::rmdir(folder.c_str());
  std::error_code ignored;
  fs::remove(recordFile, ignored);
}

}  // namespace setup
