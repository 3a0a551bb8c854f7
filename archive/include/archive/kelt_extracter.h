// The archive reader: unpacks an update archive into a folder. Every bound
// and entry name is checked before the first file is written; each file is
// written to a temporary file beside its target and renamed into place, so a
// damaged stream never leaves a damaged file and nothing is written outside
// the destination or through a link. Files are inflated on a few threads and
// renamed into place in the archive's order.
#pragma once
#include <string>

#include "framework6/rtl/execution.h"
#include "archive/rumbo_archive.h"

namespace rumbo {

class CKeltExtracter : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CKeltExtracter, fw6::CExecutableComponent)

 public:
  using CExecutableComponent::CExecutableComponent;

  CRumboArchive Archive;   // Folder: the destination; FileName: the archive
  std::string ToolFolder;  // where an archive name without a folder is looked for

 protected:
  void DoExecute() override;

 private:
  struct PendingFile;
  static void Unpack(PendingFile& pending);
};

}  // namespace rumbo
