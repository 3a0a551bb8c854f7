/*
 * Builds the radio and list selection forms on one shared set of control names, and maps interface
 * ids for their dialog wrappers. The list form accepts on a double click, and it only closes with
 * OK once the base check passes and its body reports a selection; otherwise the body's text is
 * shown as a warning. The list dialog also answers to the radio-select interface, so either id
 * reaches it.
 */
#include "framework7/vcl/select_dialogs.h"

namespace fw7 {

namespace {
constexpr vcl::TSelectNames kSelectNames{"btnOK", "btnCancel", "lblPrompt", "lbxList"};
}

TRadioSelectForm::TRadioSelectForm(TComponent* owner)
    : CDialog(owner, "TRadioSelectForm", "Select"), body_(*this, kSelectNames) {}

TListSelectForm::TListSelectForm(TComponent* owner) : CDialog(owner, "TListSelectForm", "List"), body_(*this, kSelectNames) {
  body_.OnDoubleClick = [this] { Accept(); };
}

bool TListSelectForm::QueryAccept() {
  return CDialog::QueryAccept() &&
         body_.RequireSelection([](const std::string& text) { CMessageBox::Warning(text); });
}

void* CRadioSelectDialog::FindInterface(const TGUID& iid) {
  if (iid == IRadioSelectDialog::IID) return static_cast<IRadioSelectDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

void* CListSelectDialog::FindInterface(const TGUID& iid) {
  if (iid == IListSelectDialog::IID) return static_cast<IListSelectDialog*>(this);
  if (iid == IRadioSelectDialog::IID) return static_cast<IRadioSelectDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
