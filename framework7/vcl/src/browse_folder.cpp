#include "framework7/vcl/browse_folder.h"

#include "delphi/format.h"
#include "platform/system.h"
#include "vcl/folder_browser.h"

namespace fw7 {

CAbstractBrowserFolderDialog::CAbstractBrowserFolderDialog(TComponent* owner) : CAbstractDialog(owner) {
  char cwd[win::MAX_PATH] = {};
  if (win::GetCurrentDirectoryA(sizeof cwd, cwd) > 0) folder_ = cwd;
}

void* CAbstractBrowserFolderDialog::FindInterface(const TGUID& iid) {
  if (iid == IBrowseFolderDialog::IID) return static_cast<IBrowseFolderDialog*>(this);
  return CAbstractDialog::FindInterface(iid);
}

// The browser gets the settings (root, flags, prompt, folder) and reports its
// events to the dialog's operations; the root item's lookup lives in the
// platform's browser.
bool CBrowseFolderDialog::Execute() {
  vcl::FolderBrowserSettings settings;
  settings.prompt = prompt_;
  settings.rootFolder = rootFolder_;
  settings.options = options_;
  vcl::TFolderBrowserForm browser(settings);
  browser.OnSelectionChanged = [this, &browser](const std::string& path) { SelectionChanged(browser, path); };
  browser.OnValidateFailed = [this, &browser](const std::string& typed) { ValidateFailed(browser, typed); };
  BrowserInitialized(browser);
  browser_ = &browser;
  const int result = browser.ShowModal();
  browser_ = nullptr;
  if (result != vcl::mrOk) return false;
  folder_ = browser.SelectedPath();
  return true;
}

void CBrowseFolderDialog::BrowserInitialized(vcl::TFolderBrowserForm& browser) {
  if (!caption_.empty()) browser.SetCaption(caption_);
  if (!folder_.empty()) browser.Select(folder_);
}

void CBrowseFolderDialog::SelectionChanged(vcl::TFolderBrowserForm& browser, const std::string& path) {
  browser.SetStatusText(path);
}

void CBrowseFolderDialog::ValidateFailed(vcl::TFolderBrowserForm&, const std::string& typed) {
  CMessageBox::Error(Format("Invalid path: '%s'", typed));
}

}  // namespace fw7
