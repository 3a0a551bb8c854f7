// The archive writer: packs a folder tree into an update archive.
#pragma once
#include <string>
#include <vector>

#include "archive/file_scanner.h"
#include "archive/rumbo_archive.h"

namespace rumbo {

class CKeltMaker : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CKeltMaker, fw6::CExecutableComponent)

 public:
  explicit CKeltMaker(fw6::TComponent* owner);

  CRumboArchive Archive;   // Folder: what to pack; FileName: where
  std::string ToolFolder;  // where an archive name without a folder goes
  CFileScanner* Scanner;  // owned; an abort of the maker reaches it
  const std::vector<std::string>& Files() const { return files_; }

 protected:
  // CIOException for a file that cannot be read or a tree that would make
  // the archive reach 4 GiB (its offsets are 32-bit).
  void DoExecute() override;

 private:
  CRumboArchiveEntry Pack(delphi::TStream& archive, const std::string& file);

  std::vector<std::string> files_;
};

// An archive name without a folder lies in `toolFolder`.
std::string ArchivePath(const std::string& fileName, const std::string& toolFolder);

}  // namespace rumbo
