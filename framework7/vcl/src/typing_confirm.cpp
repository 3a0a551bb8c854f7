/*
 * A confirmation dialog that only accepts once the user types a given word. The form's OK runs the
 * base check and then the body's word check, which shows a warning when the word does not match.
 * The box wrapper owns one form, which it creates in its constructor, and reuses it for every
 * Execute.
 */
#include "framework7/vcl/typing_confirm.h"

namespace fw7 {

TTypingConfirmForm::TTypingConfirmForm(TComponent* owner)
    : CDialog(owner, "TTypingConfirmForm", "Confirmation"), body_(*this) {}

bool TTypingConfirmForm::QueryAccept() {
  return CDialog::QueryAccept() &&
         body_.CheckWord([](const std::string& text) { CMessageBox::Warning(text, "Warning"); });
}

CTypingConfirmBox::CTypingConfirmBox(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TTypingConfirmForm>(this)) {}

CTypingConfirmBox::~CTypingConfirmBox() = default;

void* CTypingConfirmBox::FindInterface(const TGUID& iid) {
  if (iid == ITypingConfirmBox::IID) return static_cast<ITypingConfirmBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

// Message and word are set on each call before the form runs, so a reused box never keeps an old
// word.
bool CTypingConfirmBox::Execute(const std::string& message, const std::string& word) {
  form_->SetMessage(message);
  form_->SetWord(word);
  return form_->Execute();
}

}  // namespace fw7
