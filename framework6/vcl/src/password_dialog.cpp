/*
 * Password form and its dialog facade. When the form loads data, it fills the option list from
 * OptionList if one is set, offers forgetting only when ForgetPassword is set, and focuses the
 * entry. OK checks the entries, writes the chosen option back and only then sets the modal result.
 */
#include "framework6/vcl/password_dialog.h"

namespace fw6 {

namespace {
constexpr vcl::TPasswordNames kNames{"P_UserID", "E_UserID", "P_Password", "E_Password", "P_OptionList",
                                     "L_Option", "CB_Options", "P_Button",  "BB_Ok",      "OK",
                                     "BB_Cancel", "BB_Forget",  nullptr};
}

TPasswordForm::TPasswordForm(TComponent* owner) : CDialog(owner, "TPasswordForm", "Password"), body_(*this, kNames) {
  // The caption becomes the dialogs' common title, replacing Password.
  SetCaption(CDialogs::GetTitle());
  body_.SetForgetHandler([this] {
    if (ForgetPassword) ForgetPassword->ForgetPassword();
  });
  body_.OkButton().SetClickHandler([this] { OkClick(); });
}

void TPasswordForm::DoUpdateData(bool load) {
  // A store does nothing here, because OkClick writes the option back.
  if (!load) return;
  if (OptionList)
    body_.PrepareShowing(OptionList->GetCaption(), OptionList->GetItems(), OptionList->GetItemIndex(),
                         bool(ForgetPassword));
  else
    body_.PrepareShowing({}, nullptr, -1, bool(ForgetPassword));
  body_.FocusEntry();
}

// The entries are checked here, not through the dialog's accept protocol.
void TPasswordForm::OkClick() {
  // Cleared first, so failed checks leave the form open.
  SetModalResult(vcl::mrNone);
  if (!body_.CheckEntries([](const std::string& text) { CDialogs::ShowMessage(text); })) return;
  if (OptionList) OptionList->SetItemIndex(body_.OptionIndex());
  SetModalResult(vcl::mrOk);
}

CPasswordDialog::CPasswordDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TPasswordForm>(this)) {}

void* CPasswordDialog::FindInterface(const TGUID& iid) {
  if (iid == IPasswordDialog::IID) return static_cast<IPasswordDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw6
