// The browse-folder dialog: CAbstractBrowserFolderDialog (unit KuVclDialogs)
// keeps the settings behind IBrowseFolderDialog, CBrowseFolderDialog (unit
// KuCFBrowseFolder) runs the shell's folder browser with them.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/rtl/dialogs.h"

namespace vcl {
class TFolderBrowserForm;
}

namespace fw7 {

class CAbstractBrowserFolderDialog : public CAbstractDialog, public virtual IBrowseFolderDialog {
  FW7_CLASS(CAbstractBrowserFolderDialog, CAbstractDialog)

 public:
  explicit CAbstractBrowserFolderDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;

  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::uint8_t GetRootFolder() override { return rootFolder_; }
  void SetRootFolder(std::uint8_t root) override { rootFolder_ = root; }
  std::uint8_t GetOptions() override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }
  std::string GetPrompt() override { return prompt_; }
  void SetPrompt(const std::string& prompt) override { prompt_ = prompt; }
  std::string GetFolder() override { return folder_; }
  void SetFolder(const std::string& folder) override { folder_ = folder; }

 protected:
  std::string caption_;
  std::uint8_t rootFolder_ = 0;
  std::uint8_t options_ = 0;
  std::string prompt_;
  std::string folder_;
};

class CBrowseFolderDialog : public CAbstractBrowserFolderDialog {
  FW7_COMPONENT_CLASS(CBrowseFolderDialog, CAbstractBrowserFolderDialog)

 public:
  explicit CBrowseFolderDialog(TComponent* owner) : CAbstractBrowserFolderDialog(owner) {}
  bool Execute() override;
  // The browser while Execute runs (tests drive it), else null.
  vcl::TFolderBrowserForm* Browser() const { return browser_; }

 protected:
  // The browser callback's three events.
  virtual void BrowserInitialized(vcl::TFolderBrowserForm& browser);
  virtual void SelectionChanged(vcl::TFolderBrowserForm& browser, const std::string& path);
  virtual void ValidateFailed(vcl::TFolderBrowserForm& browser, const std::string& typed);

 private:
  vcl::TFolderBrowserForm* browser_ = nullptr;
};

}  // namespace fw7
