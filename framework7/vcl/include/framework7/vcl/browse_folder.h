// The browse-folder dialog: CAbstractBrowserFolderDialog (unit KuVclDialogs)
// keeps the settings behind IBrowseFolderDialog, CBrowseFolderDialog (unit
// KuCFBrowseFolder) runs the shell's folder browser with them.
#pragma once
#include <string>

#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/platform_rtl.h"
#include "vcl/browse_folder_dialog.h"

namespace fw7 {

class CAbstractBrowserFolderDialog : public vcl::TBrowserFolderDialogOf<CAbstractDialog, IBrowseFolderDialog> {
  FW7_CLASS(CAbstractBrowserFolderDialog, CAbstractDialog)

 public:
  using TBrowserFolderDialogOf::TBrowserFolderDialogOf;
};

class CBrowseFolderDialog : public vcl::TBrowseFolderDialogOf<CAbstractBrowserFolderDialog> {
  FW7_COMPONENT_CLASS(CBrowseFolderDialog, CAbstractBrowserFolderDialog)

 public:
  using TBrowseFolderDialogOf::TBrowseFolderDialogOf;

 protected:
  void ShowError(const std::string& text) override;
};

}  // namespace fw7
