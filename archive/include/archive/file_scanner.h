// The recursive folder scanner: reports each folder and file below Folder
// that matches one of its masks. Linked folders are not entered, so a link
// back into the tree cannot make it recurse without end.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework6/rtl/execution.h"
#include "platform/file.h"

namespace rumbo {

class CFileScanner : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CFileScanner, fw6::CExecutableComponent)

 public:
  // Sender, full path, search record, Continue (clear it to stop).
  using ScanEvent = std::function<void(CFileScanner&, const std::string&, const win::WIN32_FIND_DATAA&, bool&)>;

  explicit CFileScanner(fw6::TComponent* owner);

  std::string Folder;         // the current folder after construction
  std::string Mask = "*.*";   // several separated by ";"
  bool Recursive = true;
  bool FoldersOnly = false;
  bool ReportFiles = false;   // each file also as a status text
  std::vector<std::string>* Results = nullptr;  // when set, gets the paths found
  int FolderCount = 0;
  int FileCount = 0;
  const std::vector<std::string>& MaskList() const { return masks_; }

  ScanEvent OnFolderFound;
  ScanEvent OnFileFound;
  ScanEvent OnFolderDone;

 protected:
  void DoExecute() override;

 private:
  void ScanFolder(const std::string& folder, const std::string& mask);
  void Found(const ScanEvent& event, const std::string& path, const win::WIN32_FIND_DATAA& data, bool folder);
  bool Stopped() const { return !continue_ || IsAborted(); }

  std::vector<std::string> masks_;
  bool continue_ = true;
};

}  // namespace rumbo
