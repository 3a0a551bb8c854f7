// The text viewer dialog (unit KuCFTextViewer): a text shown read-only or
// edited, opened and saved, in the platform's text viewer window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/text_viewer.h"
#include "vcl/text_viewer_dialog.h"

namespace fw7 {

class TTextViewerForm : public CDialog {
  FW7_CLASS(TTextViewerForm, CDialog)

 public:
  explicit TTextViewerForm(TComponent* owner);
  void AfterConstruction() override;
  vcl::TTextViewerView& View() { return view_; }
  // True for read-only text, otherwise only after Save and Close.
  bool Execute() override;
  std::function<void(TTextViewerForm*)> OnSave;

 protected:
  void Canceled() override;
  void showEvent(QShowEvent* event) override;

 private:
  vcl::TTextViewerView view_;
};

class CTextViewerDialog : public vcl::TTextViewerDialogOf<CAbstractVclDialog, ITextViewerDialog, TTextViewerForm> {
  FW7_COMPONENT_CLASS(CTextViewerDialog, CAbstractVclDialog)

 public:
  using TTextViewerDialogOf::TTextViewerDialogOf;
  IFormHost& GetForm() override { return *form_; }
  TTextViewerForm& Form() const { return *form_; }
};

}  // namespace fw7
