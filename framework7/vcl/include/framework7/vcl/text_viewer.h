// The text viewer dialog (unit KuCFTextViewer): a text shown read-only or
// edited, opened and saved, in the platform's text viewer window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/text_viewer.h"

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

class CTextViewerDialog : public CAbstractVclDialog, public virtual ITextViewerDialog {
  FW7_COMPONENT_CLASS(CTextViewerDialog, CAbstractVclDialog)

 public:
  explicit CTextViewerDialog(TComponent* owner);
  ~CTextViewerDialog() override;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TTextViewerForm& Form() const { return *form_; }
  std::uint8_t GetOptions() override { return form_->View().Options(); }
  void SetOptions(std::uint8_t options) override { form_->View().SetOptions(options); }
  // A copy of the shown lines, taken at each call.
  TStrings* GetLines() override;
  void SetLines(TStrings* lines) override;
  bool Execute() override { return form_->Execute(); }

 private:
  TTextViewerForm* form_;  // owned as a component
  TStringList* lines_;
};

}  // namespace fw7
