// The browse-folder dialog object of both framework generations: the
// settings behind IBrowseFolderDialog (TBrowserFolderDialogOf, the abstract
// base) and the run of the platform's folder browser with them
// (TBrowseFolderDialogOf). The generation shows the error box.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/format.h"
#include "delphi/object.h"
#include "vcl/folder_browser.h"

namespace vcl {

// The process's current folder (empty when it cannot be read).
std::string CurrentFolder();

template <class Dialog, class Interface>
class TBrowserFolderDialogOf : public Dialog, public virtual Interface {
 public:
  explicit TBrowserFolderDialogOf(delphi::TComponent* owner) : Dialog(owner), folder_(CurrentFolder()) {}
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Dialog::FindInterface(iid);
  }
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

// Base is the generation's TBrowserFolderDialogOf.
template <class Base>
class TBrowseFolderDialogOf : public Base {
 public:
  using Base::Base;
  // Cancelling (or a dismissed refusal) leaves Folder as it was.
  bool Execute() override {
    FolderBrowserSettings settings;
    settings.prompt = this->prompt_;
    settings.rootFolder = this->rootFolder_;
    settings.options = this->options_;
    TFolderBrowserForm browser(settings);
    browser.OnSelectionChanged = [this, &browser](const std::string& path) { SelectionChanged(browser, path); };
    browser.OnValidateFailed = [this, &browser](const std::string& typed) {
      bool dismiss = false;
      ValidateFailed(browser, typed, dismiss);
      if (dismiss) browser.SetModalResult(mrCancel);
    };
    BrowserInitialized(browser);
    browser_ = &browser;
    const int result = browser.ShowModal();
    browser_ = nullptr;
    if (result != mrOk) return false;
    this->folder_ = browser.SelectedPath();
    return true;
  }
  // The browser while Execute runs (tests drive it), else null.
  TFolderBrowserForm* Browser() const { return browser_; }

 protected:
  // The browser callback's three events.
  virtual void BrowserInitialized(TFolderBrowserForm& browser) {
    if (!this->caption_.empty()) browser.SetCaption(this->caption_);
    if (!this->folder_.empty()) browser.Select(this->folder_);
  }
  virtual void SelectionChanged(TFolderBrowserForm& browser, const std::string& path) { browser.SetStatusText(path); }
  // A typed path that is no folder; the browser stays open unless dismiss is set.
  virtual void ValidateFailed(TFolderBrowserForm&, const std::string& typed, bool& /*dismiss*/) {
    ShowError(delphi::Format("Invalid path: '%s'", typed));
  }
  // The generation's error box.
  virtual void ShowError(const std::string& text) = 0;

 private:
  TFolderBrowserForm* browser_ = nullptr;
};

}  // namespace vcl
