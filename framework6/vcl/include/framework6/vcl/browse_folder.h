// The browse-folder dialog: CAbstractBrowserFolderDialog (unit KuVclDialogs)
// keeps the settings behind IBrowseFolderDialog and passes the browser's
// events on; CBrowseFolderDialog (unit KuCFBrowseFolder, shared with
// framework-7) runs the platform's folder browser with them.
#pragma once
#include <string>

#include "framework6/rtl/dialogs.h"
#include "vcl/browse_folder_dialog.h"

namespace fw6 {

class CAbstractBrowserFolderDialog : public vcl::TBrowserFolderDialogOf<CAbstractDialog, IBrowseFolderDialog> {
  DELPHI_CLASS(CAbstractBrowserFolderDialog, CAbstractDialog)

 public:
  using TBrowserFolderDialogOf::TBrowserFolderDialogOf;
};

class CBrowseFolderDialog : public vcl::TBrowseFolderDialogOf<CAbstractBrowserFolderDialog> {
  DELPHI_COMPONENT_CLASS(CBrowseFolderDialog, CAbstractBrowserFolderDialog)

 public:
  using TBrowseFolderDialogOf::TBrowseFolderDialogOf;

 protected:
  // The dialogs facade's error box.
  void ShowError(const std::string& text) override { CDialogs::ShowMessage(text); }
};

}  // namespace fw6
