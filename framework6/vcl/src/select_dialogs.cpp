/*
 * Radio and list selection forms and their dialog facades, which share one set of widget names.
 * The list form accepts on a double click and refuses to accept without a selection. The list
 * dialog also answers the radio dialog interface.
 */
#include "framework6/vcl/select_dialogs.h"

namespace fw6 {

namespace {
constexpr vcl::TSelectNames kNames{"BB_Ok", "BB_Cancel", "L_Prompt", "LB_List"};
}

TRadioSelectForm::TRadioSelectForm(TComponent* owner)
    : CDialog(owner, "TRadioSelectForm", "Select"), body_(*this, kNames) {}

TListSelectForm::TListSelectForm(TComponent* owner) : CDialog(owner, "TListSelectForm", "List"), body_(*this, kNames) {
  body_.OnDoubleClick = [this] { Accept(); };
}

bool TListSelectForm::QueryAccept() {
  // The base check runs first; the selection check and its warning run only if it passes.
  return CDialog::QueryAccept() && body_.RequireSelection([](const std::string& text) { CDialogs::Warning(text); });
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

}  // namespace fw6
