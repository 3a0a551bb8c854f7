/*
 * Base dialog form and dialog facades. CDialog centers on its owner, routes closing and Escape to
 * Cancel, binds an OK button that has no handler to Accept, and loads data when shown modally.
 * Accept asks QueryAccept, stores the data, fires OnAccept and sets the modal result to OK.
 * CAbstractVclDialog creates its control after construction and frees it on destruction.
 */
#include "framework6/vcl/vcl_dialogs.h"

#include <QShowEvent>

#include "framework6/vcl/vcl_utils.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"

namespace fw6 {

// CDialog

CDialog::CDialog(TComponent* owner, const std::string& className, const std::string& caption)
    : CForm(owner, className, caption) {
  CenterOnOwner();
  // Closing the window is the Cancel path.
  SetCloseHandler([this] { Cancel(); });
}

void CDialog::AfterConstruction() {
  CForm::AfterConstruction();
  CVcl::LoadBitBtnGlyphs(*this);
  if (delphi::IButtonHost* ok = CVcl::FindBitBtn(*this, delphi::TBitBtnKind::bkOK); ok && !ok->HasClickHandler())
    ok->SetClickHandler([this] { Accept(); });
}

void CDialog::Accept() {
  CVcl::FocusControl(CVcl::FindBitBtn(*this, delphi::TBitBtnKind::bkOK));
  // Cleared first, so a refused accept keeps the form open.
  SetModalResult(vcl::mrNone);
  if (!QueryAccept()) return;
  // false means store: OnStoreData runs, then DoUpdateData(false).
  UpdateData(false);
  if (OnAccept) OnAccept(this);
  SetModalResult(vcl::mrOk);
}

void CDialog::Cancel() { SetModalResult(vcl::mrCancel); }

void CDialog::UpdateData(bool load) {
  // updating_ is true during the update and is reset even when it throws.
  struct Flag {
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
  } updating(updating_);
  if (!load && OnStoreData) OnStoreData(this);
  DoUpdateData(load);
}

bool CDialog::QueryAccept() {
  bool canAccept = true;
  if (OnQueryAccept) OnQueryAccept(this, canAccept);
  return canAccept;
}

bool CDialog::Execute() { return ShowModal() == vcl::mrOk; }

void CDialog::KeyDown(int key) {
  if (key == delphi::VK_ESCAPE) {
    // Escape is consumed even when EscapeCancels is false, so CForm never sees it.
    if (EscapeCancels) Cancel();
    return;
  }
  CForm::KeyDown(key);
}

void CDialog::showEvent(QShowEvent* event) {
  CForm::showEvent(event);
  // Only programmatic modal shows load data; the guard catches a failure.
  if (!event->spontaneous() && IsModal()) vcl::Guard([this] { UpdateData(true); });
}

// CAbstractVclDialog

CAbstractVclDialog::~CAbstractVclDialog() {
  // A TObject control is released through Free, anything else through delete.
  if (auto* component = dynamic_cast<TObject*>(control_))
    Free(component);
  else
    delete control_;
}

void CAbstractVclDialog::AfterConstruction() {
  CAbstractDialog::AfterConstruction();
  control_ = CreateControl();
  // An empty caption takes the dialogs' common title.
  if (control_->Caption().empty()) control_->SetCaption(CDialogs::GetTitle());
}

std::string CAbstractVclDialog::GetCaption() { return control_->Caption(); }

void CAbstractVclDialog::SetCaption(const std::string& caption) { control_->SetCaption(caption); }

void CAbstractVclDialog::SetBounds(int left, int top, int width, int height) {
  CVcl::SetBounds(*control_, left, top, width, height);
}

// CAlertBox

CAlertBox::CAlertBox(TComponent* owner) : CAbstractDialog(owner), caption_(CDialogs::GetTitle()) {}

void* CAlertBox::FindInterface(const TGUID& iid) {
  if (iid == IAlertBox::IID) return static_cast<IAlertBox*>(this);
  return CAbstractDialog::FindInterface(iid);
}

int CAlertBox::Show(const std::string& text) {
  // warning_ selects the warning style, otherwise the error style.
  return vcl::MessageBox(text, caption_, warning_ ? vcl::MessageBoxWarning : vcl::MessageBoxError);
}

}  // namespace fw6
