// The dialog objects the component factory hands out (unit KuVclDialogs):
// CAbstractVclDialog owns one form and implements IDialog on it; the alert
// box wraps the system's own box, the file dialogs the platform's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "delphi/form_host.h"
#include "delphi/platform_strings.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/file_classes.h"
#include "framework7/rtl/platform_rtl.h"
#include "vcl/file_dialogs.h"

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

// The common half of the open and save dialogs over Qt's file dialog.
class CAbstractBrowseFileDialog : public vcl::TBrowseFileDialogOf<CAbstractDialog, IBrowseFileDialog, CFileFilter> {
  FW7_CLASS(CAbstractBrowseFileDialog, CAbstractDialog)

 public:
  using TBrowseFileDialogOf::TBrowseFileDialogOf;

 protected:
  std::string FilterText(const CFileFilter& filter) const override { return filter.GetFilter(); }
};

class COpenFileDialog : public vcl::TOpenFileDialogOf<CAbstractBrowseFileDialog, IOpenFileDialog> {
  FW7_COMPONENT_CLASS(COpenFileDialog, CAbstractBrowseFileDialog)

 public:
  using TOpenFileDialogOf::TOpenFileDialogOf;
};

class CSaveFileDialog : public vcl::TSaveFileDialogOf<CAbstractBrowseFileDialog, ISaveFileDialog> {
  FW7_COMPONENT_CLASS(CSaveFileDialog, CAbstractBrowseFileDialog)

 public:
  using TSaveFileDialogOf::TSaveFileDialogOf;
};

}  // namespace fw7
