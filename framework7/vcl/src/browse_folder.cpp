/*
 * Reports folder-browsing errors through the standard error message box.
 */
#include "framework7/vcl/browse_folder.h"

namespace fw7 {

void CBrowseFolderDialog::ShowError(const std::string& text) { CMessageBox::Error(text); }

}  // namespace fw7
