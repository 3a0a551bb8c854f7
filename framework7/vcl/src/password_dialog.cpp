/*
 * Password form: user ID, password, an optional option list and forgot/hint buttons, found by the
 * names below. The ForgetPassword and OptionList helpers are optional. Each is used only when set.
 * The dialog owns the form as its component child.
 */
#include "framework7/vcl/password_dialog.h"

namespace fw7 {

namespace {
constexpr vcl::TPasswordNames kPasswordNames{"pnlUserID", "edtUserID", "pnlPassword",    "edtPassword", "pnlOptionList",
                                     "lblOption", "cbxOptions", "pnlButtons",    "btnOK",       "Ok",
                                     "btnCancel", "btnForgot",  "btnPasswordHint"};
}

TPasswordForm::TPasswordForm(TComponent* owner) : CDialog(owner, "TPasswordForm", "Password"), body_(*this, kPasswordNames) {
  // The forgot-password action does nothing unless a ForgetPassword helper is set.
  body_.SetForgetHandler([this] {
    if (ForgetPassword) ForgetPassword->ForgetPassword();
  });
}

void TPasswordForm::DoUpdateData(bool load) {
  // Storing writes only the chosen option index back, and only when there is an option list.
  if (!load) {
    if (OptionList) OptionList->SetItemIndex(body_.OptionIndex());
    return;
  }
  if (OptionList)
    body_.PrepareShowing(OptionList->GetCaption(), OptionList->GetItems(), OptionList->GetItemIndex(),
                         bool(ForgetPassword));
  else
    body_.PrepareShowing({}, nullptr, -1, bool(ForgetPassword));
  body_.FocusEntry();
}

bool TPasswordForm::QueryAccept() {
  // The base check runs first; the entries are checked only when it accepts.
  return CDialog::QueryAccept() && body_.CheckEntries([](const std::string& text) { CMessageBox::Error(text); });
}

CPasswordDialog::CPasswordDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TPasswordForm>(this)) {}

void* CPasswordDialog::FindInterface(const TGUID& iid) {
  if (iid == IPasswordDialog::IID) return static_cast<IPasswordDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
