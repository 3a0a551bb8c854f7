// The text viewer dialog (unit KuCFTextViewer): a text shown read-only or
// edited and saved, in the platform's text viewer window shared with
// framework-7.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/file_dialogs.h"
#include "vcl/text_viewer.h"
#include "vcl/text_viewer_dialog.h"

namespace fw6 {

class ITextViewerDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C85-0FC5-11D4-B7D0-00105A20EB56}");
  // Bit 1 allows opening files, bit 2 shows Save As, bit 4 makes the text read-only.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual TStrings* GetLines() = 0;
  virtual void SetLines(TStrings* lines) = 0;
  virtual bool Execute() = 0;

 protected:
  ~ITextViewerDialog() = default;
};

class TTextViewerForm : public CDialog {
  DELPHI_CLASS(TTextViewerForm, CDialog)

 public:
  explicit TTextViewerForm(TComponent* owner);
  vcl::TTextViewerView& View() { return view_; }
  // Open's dialog (the form's own, as the save dialog's filter and extension).
  vcl::TFileDialog& OpenDialog() { return openDialog_; }
  // True for read-only text, otherwise only after a save.
  bool Execute() override;
  // Closes without asking: the changes are dropped.
  void CancelEditing();
  std::function<void(TTextViewerForm*)> OnSave;
  // Escape and the window's close ask about changed text as Close does.
  void Cancel() override { view_.Close(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  vcl::TTextViewerView view_;
  vcl::TFileDialog openDialog_;
};

class CTextViewerDialog : public vcl::TTextViewerDialogOf<CAbstractVclDialog, ITextViewerDialog, TTextViewerForm> {
  DELPHI_COMPONENT_CLASS(CTextViewerDialog, CAbstractVclDialog)

 public:
  using TTextViewerDialogOf::TTextViewerDialogOf;
  TTextViewerForm& Form() const { return *form_; }

 protected:
  vcl::TForm* CreateControl() override { return form_; }
};

}  // namespace fw6
