/*
 * Confirmation box in which the user must type a given word. Execute puts the message and word on
 * the form and runs it modally. Accepting passes only when both the base check and the typed-word
 * check pass, with a warning otherwise.
 */
#include "framework6/vcl/typing_confirm.h"

namespace fw6 {

TTypingConfirmForm::TTypingConfirmForm(TComponent* owner)
    : CDialog(owner, "TTypingConfirmForm", "Confirmation"), body_(*this) {}

bool TTypingConfirmForm::QueryAccept() {
  return CDialog::QueryAccept() && body_.CheckWord([](const std::string& text) { CDialogs::Warning(text); });
}

CTypingConfirmBox::CTypingConfirmBox(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TTypingConfirmForm>(this)) {}

void* CTypingConfirmBox::FindInterface(const TGUID& iid) {
  if (iid == ITypingConfirmBox::IID) return static_cast<ITypingConfirmBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

bool CTypingConfirmBox::Execute(const std::string& message, const std::string& word) {
  form_->Body().SetMessage(message);
  form_->Body().SetWord(word);
  return form_->Execute();
}

}  // namespace fw6
