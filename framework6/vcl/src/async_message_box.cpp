/*
 * Wraps an asynchronous message form, built with its message label named, as a dialog component
 * that hides the form when destroyed and answers IAsyncMessageBox queries.
 */
#include "framework6/vcl/async_message_box.h"

namespace fw6 {

CASyncMessageBox::CASyncMessageBox(TComponent* owner)
    : CAbstractVclDialog(owner), form_(new vcl::TAsyncMessageForm({"L_Message", true})), box_(*form_) {}

CASyncMessageBox::~CASyncMessageBox() { Hide(); }

void* CASyncMessageBox::FindInterface(const TGUID& iid) {
  if (iid == IAsyncMessageBox::IID) return static_cast<IAsyncMessageBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw6
