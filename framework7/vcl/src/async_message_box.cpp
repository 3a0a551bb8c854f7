#include "framework7/vcl/async_message_box.h"

namespace fw7 {

CASyncMessageBox::CASyncMessageBox(TComponent* owner)
    : CAbstractVclDialog(owner), box_(CDialogBox::GetDefaultCaption()) {}

// Destruction closes first (the box's own destructor does).
CASyncMessageBox::~CASyncMessageBox() = default;

void* CASyncMessageBox::FindInterface(const TGUID& iid) {
  if (iid == IAsyncMessageBox::IID) return static_cast<IAsyncMessageBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
