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
  // The list is the caller's until the dialog shows (lines added to it show
  // then); once the dialog has closed it holds the text as it was left.
  delphi::TStrings* GetLines() override { return lines_; }
  void SetLines(delphi::TStrings* lines) override {
    lines_->Clear();
    for (int i = 0; lines && i < lines->Count(); ++i) lines_->Add(lines->Get(i));
  }
  bool Execute() override {
    QTextEdit& editor = form_->View().Editor();
    std::string text;
    for (int i = 0; i < lines_->Count(); ++i) text += (i ? "\n" : "") + lines_->Get(i);
    // Unchanged text stays as it is (with its rich text and the cursor).
    if (text != FromQt(editor.toPlainText())) editor.setPlainText(ToQt(text));
    const bool result = form_->Execute();
    lines_->Clear();
    text = FromQt(editor.toPlainText());
    if (!text.empty()) lines_->SetText(text);
    return result;
  }

 protected:
  Form* form_;  // owned as a component
  delphi::TStringList* lines_;
};

}  // namespace vcl
