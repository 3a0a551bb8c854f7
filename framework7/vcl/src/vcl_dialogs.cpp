/*
 * Maps the abstract dialog calls for caption and bounds onto the dialog's form, and implements the
 * alert box as a single message box call. The alert box keeps its own caption, starting from the
 * shared default, and picks warning or error style from its warning flag.
 */
#include "framework7/vcl/vcl_dialogs.h"

#include "vcl/form.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace fw7 {

// CAbstractVclDialog

void CAbstractVclDialog::AfterConstruction() {
  CAbstractDialog::AfterConstruction();
  // A form left without a caption after construction gets the shared default caption.
  if (GetForm().Caption().empty()) GetForm().SetCaption(CDialogBox::GetDefaultCaption());
}

std::string CAbstractVclDialog::GetCaption() { return GetForm().Caption(); }

void CAbstractVclDialog::SetCaption(const std::string& caption) { GetForm().SetCaption(caption); }

void CAbstractVclDialog::SetBounds(int left, int top, int width, int height) {
  // A value of -1 leaves that edge or size unchanged, so SetBounds(-1, -1, 300, -1) changes only
  // the width.
  IControlHost& form = GetForm();
  if (left != -1) form.SetLeft(left);
  if (top != -1) form.SetTop(top);
  if (width != -1) form.SetWidth(width);
  if (height != -1) form.SetHeight(height);
}

// CAlertBox

CAlertBox::CAlertBox(TComponent* owner) : CAbstractDialog(owner), caption_(CDialogBox::GetDefaultCaption()) {}

void* CAlertBox::FindInterface(const TGUID& iid) {
  if (iid == IAlertBox::IID) return static_cast<IAlertBox*>(this);
  return CAbstractDialog::FindInterface(iid);
}

int CAlertBox::Show(const std::string& text) {
  return vcl::MessageBox(text, caption_, warning_ ? vcl::MessageBoxWarning : vcl::MessageBoxError);
}

}  // namespace fw7
