// The pieces every framework-6 dialog is built from (unit KuVclDialogs): the
// dialog-form base CDialog with its accept protocol, and the dialog
// components behind the dialog interfaces (CAbstractVclDialog owns the form
// that is the dialog; CAlertBox is the system's message box; the file and
// print dialogs are the platform's, as framework-7's are).
#pragma once
#include <functional>
#include <string>

#include "framework6/rtl/dialogs.h"
#include "framework6/vcl/forms.h"
#include "vcl/file_dialogs.h"
#include "vcl/print_dialog.h"

namespace fw6 {

class CDialog : public CForm {
  DELPHI_CLASS(CDialog, CForm)

 public:
  CDialog(TComponent* owner, const std::string& className, const std::string& caption = {});
  // Loads the bit buttons' glyphs; an OK bit button without a click handler accepts.
  void AfterConstruction() override;

  bool EscapeCancels = true;
  // True while data moves between the form and its caller.
  bool Updating() const { return updating_; }
  std::function<void(CDialog* sender, bool& canAccept)> OnQueryAccept;
  std::function<void(CDialog* sender)> OnAccept;
  std::function<void(CDialog* sender)> OnStoreData;

  // Focuses OK (so the focused field's exit checks run); unless QueryAccept
  // refuses: stores the data, runs OnAccept and closes with OK.
  virtual void Accept();
  virtual void Cancel();
  // Storing (load false) runs OnStoreData first.
  void UpdateData(bool load);
  virtual bool QueryAccept();
  // Shows the form modally; true when it closed with OK.
  virtual bool Execute();

 protected:
  virtual void DoUpdateData(bool /*load*/) {}
  // Escape cancels when EscapeCancels is set.
  void KeyDown(int key) override;
  // A modal dialog loads its data on every showing.
  void showEvent(QShowEvent* event) override;

 private:
  bool updating_ = false;
};

class CAbstractVclDialog : public CAbstractDialog {
  DELPHI_CLASS(CAbstractVclDialog, CAbstractDialog)

 public:
  using CAbstractDialog::CAbstractDialog;
  ~CAbstractVclDialog() override;
  // Creates the control; an untitled one gets the dialogs' title.
  void AfterConstruction() override;
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  // -1 keeps a value.
  void SetBounds(int left, int top, int width, int height) override;
  vcl::TForm* Control() const { return control_; }

 protected:
  // The control (usually a form) that is the dialog; the dialog frees it.
  virtual vcl::TForm* CreateControl() = 0;

 private:
  vcl::TForm* control_ = nullptr;
};

class IAlertBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C75-0FC5-11D4-B7D0-00105A20EB56}");
  virtual bool GetWarning() = 0;
  virtual void SetWarning(bool warning) = 0;
  virtual int Show(const std::string& text) = 0;

 protected:
  ~IAlertBox() = default;
};

class CAlertBox : public CAbstractDialog, public virtual IAlertBox {
  DELPHI_COMPONENT_CLASS(CAlertBox, CAbstractDialog)

 public:
  explicit CAlertBox(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  bool GetWarning() override { return warning_; }
  void SetWarning(bool warning) override { warning_ = warning; }
  // The system's box with OK only: the exclamation icon for a warning, else the stop icon.
  int Show(const std::string& text) override;

 private:
  std::string caption_;
  bool warning_ = true;
};

// The common half of the open and save dialogs over Qt's file dialog.
class CAbstractBrowseFileDialog : public vcl::TBrowseFileDialogOf<CAbstractDialog, IBrowseFileDialog, CFileFilter> {
  DELPHI_CLASS(CAbstractBrowseFileDialog, CAbstractDialog)

 public:
  using TBrowseFileDialogOf::TBrowseFileDialogOf;

 protected:
  std::string FilterText(const CFileFilter& filter) const override { return filter.FilterText(); }
};

// Options {path must exist, file must exist} after construction.
class COpenFileDialog : public vcl::TOpenFileDialogOf<CAbstractBrowseFileDialog, IOpenFileDialog> {
  DELPHI_COMPONENT_CLASS(COpenFileDialog, CAbstractBrowseFileDialog)

 public:
  using TOpenFileDialogOf::TOpenFileDialogOf;
};

// Options {ask before overwriting} after construction.
class CSaveFileDialog : public vcl::TSaveFileDialogOf<CAbstractBrowseFileDialog, ISaveFileDialog> {
  DELPHI_COMPONENT_CLASS(CSaveFileDialog, CAbstractBrowseFileDialog)

 public:
  using TSaveFileDialogOf::TSaveFileDialogOf;
};

// Options {selection} after construction.
class CPrintDialog : public vcl::TPrintDialogOf<CAbstractDialog, IPrintDialog> {
  DELPHI_COMPONENT_CLASS(CPrintDialog, CAbstractDialog)

 public:
  using TPrintDialogOf::TPrintDialogOf;
};

}  // namespace fw6
