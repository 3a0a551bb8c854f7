/*
 * Shows progress for a background task in a form whose body is built from the named panel, labels
 * and cancel button. While the form is visible, the cursor shows the app-start shape, and hiding
 * the form restores the default. CAsyncProgressBox answers IAsyncProgressBox.
 */
#include "framework7/vcl/async_progress.h"

namespace fw7 {

TAsyncProgressForm::TAsyncProgressForm(TComponent* owner)
    : CDialog(owner, "TAsyncProgressForm", "Progress"),
      body_(*this, {"pnlProgress", "lblStatus", "lblProgress", "btnCancel"}) {}

// The busy cursor is set before the base show handling and reset on hide, so it lasts exactly as
// long as the form is visible.
void TAsyncProgressForm::showEvent(QShowEvent* event) {
  SetCursor(vcl::crAppStart);
  CDialog::showEvent(event);
}

void TAsyncProgressForm::hideEvent(QHideEvent* event) {
  SetCursor(vcl::crDefault);
  CDialog::hideEvent(event);
}

void* CAsyncProgressBox::FindInterface(const TGUID& iid) {
  if (iid == IAsyncProgressBox::IID) return static_cast<IAsyncProgressBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
