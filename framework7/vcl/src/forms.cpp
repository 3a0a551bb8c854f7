/*
 * Forms and dialogs on top of the platform form. After construction, each CForm gets a form
 * component that calls back into it for after-show and help, and the form registers with the
 * memory service. Placement is loaded on show and saved on hide only when RememberPlacement is on.
 * CDialog's component routes its accept, cancel and data steps to virtual methods that by default
 * call the optional On... handlers. Closing the window cancels.
 */
#include "framework7/vcl/forms.h"

#include <QShowEvent>

#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/vcl_properties.h"

namespace fw7 {

CForm::CForm(TComponent* owner, const std::string& className, const std::string& caption)
    : vcl::TForm(className, caption), TComponent(owner) {}

// The form component goes first: it still calls the form while it ends.
CForm::~CForm() { SafeFreeAndNil(formComponent_); }

void CForm::AfterConstruction() {
  TComponent::AfterConstruction();
  // Created here rather than in the constructor, because CreateFormComponent is virtual and a
  // constructor would not reach CDialog's override.
  formComponent_ = CreateFormComponent();
  formComponent_->OnAfterShow = [this](CFormComponent*) { AfterShow(); };
  formComponent_->OnHelp = [this](CFormComponent*) { ShowHelp(); };
  // Placement memory is off by default; a form must turn it on after construction.
  RememberPlacement = false;
  CMemoryService::Register(this);
}

void CForm::BeforeDestruction() {
  CMemoryService::Unregister(this);
  TComponent::BeforeDestruction();
}

CFormComponent* CForm::CreateFormComponent() { return New<CFormComponent>(nullptr, *this); }

void CForm::ShowHelp() { CVclEnvironment::ShowHelp(this); }

void CForm::showEvent(QShowEvent* event) {
  // Spontaneous events, the ones coming from the window system, are skipped, so only shows and
  // hides by the program load or store the placement.
  if (RememberPlacement && !event->spontaneous()) CVclProperties::LoadFormPlacement(*this);
  vcl::TForm::showEvent(event);
}

void CForm::hideEvent(QHideEvent* event) {
  if (RememberPlacement && !event->spontaneous()) CVclProperties::SaveFormPlacement(*this);
  vcl::TForm::hideEvent(event);
}

// CDialog

CDialog::CDialog(TComponent* owner, const std::string& className, const std::string& caption)
    : CForm(owner, className, caption) {}

CFormComponent* CDialog::CreateFormComponent() {
  auto* component = New<CDialogComponent>(nullptr, *this);
  // Each component event calls the matching virtual, so subclasses override methods rather than
  // replace handlers.
  component->OnQueryAccept = [this](CDialogComponent*, bool& canAccept) { canAccept = QueryAccept(); };
  component->OnStoringData = [this](CDialogComponent*) { StoringData(); };
  component->OnUpdateData = [this](CDialogComponent*, bool load) { DoUpdateData(load); };
  component->OnDataLoaded = [this](CDialogComponent*) { DataLoaded(); };
  component->OnAccepted = [this](CDialogComponent*) { Accepted(); };
  component->OnCanceled = [this](CDialogComponent*) { Canceled(); };
  // Closing the window is the Cancel path.
  SetCloseHandler([component] { component->Cancel(); });
  return component;
}

// Accepts unless an OnQueryAccept handler sets the flag to false.
bool CDialog::QueryAccept() {
  bool canAccept = true;
  if (OnQueryAccept) OnQueryAccept(this, canAccept);
  return canAccept;
}

void CDialog::Accepted() {
  if (OnAccept) OnAccept(this);
}

void CDialog::StoringData() {
  if (OnStoreData) OnStoreData(this);
}

void CDialog::DataLoaded() {
  if (OnLoadData) OnLoadData(this);
}

}  // namespace fw7
