/*
 * Walks a folder tree with the platform's find calls. It reports each subfolder, and each file
 * that matches one of the semicolon-separated masks, to the component's callbacks, and it counts
 * both. DoExecute splits Mask once. Then, for each mask, it announces the root folder, scans it
 * and reports it done. ScanFolder first lists every subfolder with "*", recursing into it, then
 * lists the files that match the mask. Every callback gets the shared continue_ flag, and after
 * each step the walk checks Stopped() and returns when it answers true.
 */
#include "archive/file_scanner.h"

#include <cstring>

#include "platform/handle.h"
#include "platform/system.h"

namespace rumbo {

namespace {

// Splits on ';' and drops empty pieces, so "*.txt;;*.md;" gives {"*.txt", "*.md"}. The loop runs
// up to i == size so that the last piece is taken without a trailing ';'. An empty or
// separator-only text falls back to the single mask "*.*".
std::vector<std::string> SplitMasks(const std::string& text) {
  std::vector<std::string> masks;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';') continue;
    if (i > start) masks.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (masks.empty()) masks.push_back("*.*");
  return masks;
}

// Every entry of `folder` matching `mask`, "." and ".." left out.
std::vector<win::WIN32_FIND_DATAA> List(const std::string& folder, const std::string& mask) {
  std::vector<win::WIN32_FIND_DATAA> entries;
  win::WIN32_FIND_DATAA data{};
  win::HANDLE find = win::FindFirstFileA((folder + "/" + mask).c_str(), &data);
  // A failed first find, such as no match or a missing folder, gives an empty list rather than an
  // error.
  if (find == win::INVALID_HANDLE_VALUE) return entries;
  do {
    if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) entries.push_back(data);
  } while (win::FindNextFileA(find, &data));
  win::FindClose(find);
  return entries;
}

std::string CurrentFolder() {
  char current[win::MAX_PATH * 4] = {};
  const win::DWORD length = win::GetCurrentDirectoryA(sizeof current, current);
  // When the buffer is too small the call answers a length not below its size, and on failure it
  // answers 0; both give an empty string here.
  return length < sizeof current ? std::string(current, length) : std::string();
}

bool IsFolder(const win::WIN32_FIND_DATAA& data) { return data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY; }

}  // namespace

CFileScanner::CFileScanner(fw6::TComponent* owner) : CExecutableComponent(owner), Folder(CurrentFolder()) {}

void CFileScanner::DoExecute() {
  // An empty Folder, such as when the current directory could not be read at construction, is
  // looked up again at run time.
  if (Folder.empty()) Folder = CurrentFolder();
  masks_ = SplitMasks(Mask);
  FolderCount = FileCount = 0;
  continue_ = true;
  // A find record carrying only the folder attribute stands for the root in its events, because
  // the root is never listed itself.
  win::WIN32_FIND_DATAA self{};
  self.dwFileAttributes = win::FILE_ATTRIBUTE_DIRECTORY;
  // With several masks the whole tree is walked once per mask, so subfolders are reported and
  // counted again on each walk.
  for (const auto& mask : masks_) {
    if (OnFolderFound) OnFolderFound(*this, Folder, self, continue_);
    ScanFolder(Folder, mask);
    if (Stopped()) return;
    if (OnFolderDone) OnFolderDone(*this, Folder, self, continue_);
  }
}

void CFileScanner::ScanFolder(const std::string& folder, const std::string& mask) {
  // Subfolders are listed with "*" whatever the mask, so recursion also reaches folders whose
  // names do not match it.
  for (const auto& data : List(folder, "*")) {
    if (!IsFolder(data)) continue;
    const std::string path = folder + "/" + data.cFileName;
    Found(OnFolderFound, path, data, true);
    if (Stopped()) return;
    // Reparse points are reported but never entered, so the walk does not follow a link out of the
    // tree or around a cycle.
    if (Recursive && !(data.dwFileAttributes & win::FILE_ATTRIBUTE_REPARSE_POINT)) ScanFolder(path, mask);
    if (Stopped()) return;
    if (OnFolderDone) OnFolderDone(*this, path, data, continue_);
    if (Stopped()) return;
  }
  if (FoldersOnly) return;
  for (const auto& data : List(folder, mask)) {
    if (IsFolder(data)) continue;
    const std::string path = folder + "/" + data.cFileName;
    if (ReportFiles) ShowStatus(path);
    Found(OnFileFound, path, data, false);
    if (Stopped()) return;
  }
}

void CFileScanner::Found(const ScanEvent& event, const std::string& path, const win::WIN32_FIND_DATAA& data,
                         bool folder) {
  ++(folder ? FolderCount : FileCount);
  // Results takes folders when FoldersOnly is set and files otherwise, never both.
  if (Results && folder == FoldersOnly) Results->push_back(path);
  if (event) event(*this, path, data, continue_);
}

}  // namespace rumbo
