// The text viewer dialog object of both framework generations: the
// interface's calls forwarded to its text viewer form. Dialog is the
// generation's dialog-object base, constructible from an owner; Form offers
// View() and Execute().
#pragma once
#include <cstdint>
#include <string>

#include <QTextEdit>

#include "delphi/platform_strings.h"
#include "vcl/text.h"
#include "vcl/text_viewer.h"

namespace vcl {

template <class Dialog, class Interface, class Form>
class TTextViewerDialogOf : public Dialog, public virtual Interface {
 public:
  explicit TTextViewerDialogOf(delphi::TComponent* owner)
      : Dialog(owner), form_(delphi::New<Form>(this)), lines_(delphi::New<delphi::TStringList>()) {}
  ~TTextViewerDialogOf() override { delphi::Free(lines_); }
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Dialog::FindInterface(iid);
  }
  std::uint8_t GetOptions() override { return form_->View().Options(); }
  void SetOptions(std::uint8_t options) override { form_->View().SetOptions(options); }
  // A copy of the shown lines, taken at each call (the editor holds rich text).
  delphi::TStrings* GetLines() override {
    lines_->Clear();
    const std::string text = FromQt(form_->View().Editor().toPlainText());
    if (!text.empty()) lines_->SetText(text);
    return lines_;
  }
  void SetLines(delphi::TStrings* lines) override {
    std::string text;
    for (int i = 0; lines && i < lines->Count(); ++i) text += (i ? "\n" : "") + lines->Get(i);
    form_->View().Editor().setPlainText(ToQt(text));
  }
  bool Execute() override { return form_->Execute(); }

 protected:
  Form* form_;  // owned as a component
  delphi::TStringList* lines_;
};

}  // namespace vcl
