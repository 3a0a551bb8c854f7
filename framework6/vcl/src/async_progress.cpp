/*
 * Builds the progress form's body from its named panel, status and progress labels, and Cancel
 * button, and makes the progress box available through IAsyncProgressBox.
 */
#include "framework6/vcl/async_progress.h"

namespace fw6 {

TAsyncProgressForm::TAsyncProgressForm(TComponent* owner)
    : CDialog(owner, "TAsyncProgressForm", "Progress"),
      body_(*this, {"Panel1", "L_Status", "L_Progress", "BB_Cancel"}) {}

void* CAsyncProgressBox::FindInterface(const TGUID& iid) {
  if (iid == IAsyncProgressBox::IID) return static_cast<IAsyncProgressBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw6
