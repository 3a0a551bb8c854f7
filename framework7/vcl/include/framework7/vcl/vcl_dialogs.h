// The dialog objects the component factory hands out (unit KuVclDialogs):
// CAbstractVclDialog owns one form and implements IDialog on it; the alert
// box and the file dialogs wrap the system's own boxes and Qt's non-native
// file dialogs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "delphi/form_host.h"
#include "delphi/platform_strings.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/file_classes.h"
#include "framework7/rtl/platform_rtl.h"

class QFileDialog;
class QWidget;

namespace fw7 {

class CAbstractVclDialog : public CAbstractDialog {
  FW7_CLASS(CAbstractVclDialog, CAbstractDialog)

 public:
  explicit CAbstractVclDialog(TComponent* owner) : CAbstractDialog(owner) {}
  // Gives an untitled form the application's default caption.
  void AfterConstruction() override;
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  void SetBounds(int left, int top, int width, int height) override;
  // The form the dialog owns (created in the constructor, freed with it).
  virtual IFormHost& GetForm() = 0;
};

class CAlertBox : public CAbstractDialog, public virtual IAlertBox {
  FW7_COMPONENT_CLASS(CAlertBox, CAbstractDialog)

 public:
  explicit CAlertBox(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  bool GetWarning() override { return warning_; }
  void SetWarning(bool warning) override { warning_ = warning; }
  int Show(const std::string& text) override;

 private:
  std::string caption_;
  bool warning_ = true;
};

// The common half of the open and save dialogs over one QFileDialog.
class CAbstractBrowseFileDialog : public CAbstractDialog, public virtual IBrowseFileDialog {
  FW7_CLASS(CAbstractBrowseFileDialog, CAbstractDialog)

 public:
  explicit CAbstractBrowseFileDialog(TComponent* owner);
  ~CAbstractBrowseFileDialog() override;
  void* FindInterface(const TGUID& iid) override;

  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  std::string GetDefaultExt() override;
  void SetDefaultExt(const std::string& ext) override;
  CFileFilter* GetFilter() override { return filter_.get(); }
  int GetFilterIndex() override { return filterIndex_ - 1; }
  void SetFilterIndex(int index) override { filterIndex_ = index + 1; }
  std::string GetInitialDir() override { return initialDir_; }
  void SetInitialDir(const std::string& folder) override { initialDir_ = folder; }
  std::string GetFileName() override { return fileName_; }
  void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
  bool Execute() override;
  std::uint8_t GetOptions() { return options_; }
  void SetOptions(std::uint8_t options) { options_ = options; }

  // The Qt dialog itself (tests drive it while it runs).
  QFileDialog& Dialog() const { return *dialog_; }

 protected:
  virtual void ApplyOptions() = 0;
  virtual void TakeResult();
  std::uint8_t options_;

 private:
  std::unique_ptr<QFileDialog> dialog_;
  TOwned<CFileFilter> filter_;
  int filterIndex_ = 1;  // from 1, as the platform dialog counts
  std::string initialDir_;
  std::string fileName_;
};

class COpenFileDialog : public CAbstractBrowseFileDialog, public virtual IOpenFileDialog {
  FW7_COMPONENT_CLASS(COpenFileDialog, CAbstractBrowseFileDialog)

 public:
  explicit COpenFileDialog(TComponent* owner);
  ~COpenFileDialog() override;
  void* FindInterface(const TGUID& iid) override;
  std::uint8_t GetOptions() override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }
  TStrings* GetFiles() override { return files_; }

 protected:
  void ApplyOptions() override;
  void TakeResult() override;

 private:
  TStringList* files_;
};

class CSaveFileDialog : public CAbstractBrowseFileDialog, public virtual ISaveFileDialog {
  FW7_COMPONENT_CLASS(CSaveFileDialog, CAbstractBrowseFileDialog)

 public:
  explicit CSaveFileDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  std::uint8_t GetOptions() override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }

 protected:
  void ApplyOptions() override;
};

}  // namespace fw7
