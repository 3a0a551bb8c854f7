// The base of every framework-7 form (CForm, unit KuForms) and of every dialog
// form (CDialog, unit KuVclDialogs): a platform form that is also a component,
// owned by whoever creates it (a dialog object owns its form) and recorded by
// the memory guard while it lives.
#pragma once
#include <functional>
#include <string>

#include "delphi/platform_classes.h"
#include "framework7/rtl/form_components.h"
#include "framework7/rtl/platform_rtl.h"
#include "vcl/form.h"

namespace fw7 {

class CForm : public vcl::TForm, public TComponent {
  FW7_CLASS(CForm, TComponent)

 public:
  CForm(TComponent* owner, const std::string& className, const std::string& caption = {});
  ~CForm() override;

  // Creates the form component (New runs it), registers with the memory guard.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  CFormComponent* FormComponent() const { return formComponent_; }
  // Each showing runs AfterShow once, when the form component's timer finds
  // the form visible.
  void SetRunAfterShow(bool on) { formComponent_->RunAfterShow = on; }
  bool RememberPlacement = false;

 protected:
  virtual CFormComponent* CreateFormComponent();
  virtual void AfterShow() {}
  virtual void ShowHelp();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CFormComponent* formComponent_ = nullptr;
};

class CDialog : public CForm {
  FW7_CLASS(CDialog, CForm)

 public:
  CDialog(TComponent* owner, const std::string& className, const std::string& caption = {});

  std::function<void(CDialog*)> OnStoreData;
  std::function<void(CDialog*)> OnAccept;
  std::function<void(CDialog*)> OnLoadData;
  std::function<void(CDialog*, bool& canAccept)> OnQueryAccept;

  CDialogComponent* DialogComponent() const { return static_cast<CDialogComponent*>(FormComponent()); }
  void Accept() { DialogComponent()->Accept(); }
  void Cancel() { DialogComponent()->Cancel(); }
  // Shows the form modally; true when it closed with OK.
  virtual bool Execute() { return DialogComponent()->Execute(); }

 protected:
  CFormComponent* CreateFormComponent() override;
  // Moves the data into the controls (load) or out of them.
  virtual void DoUpdateData(bool /*load*/) {}
  virtual bool QueryAccept();
  virtual void Accepted();
  virtual void Canceled() {}
  virtual void StoringData();
  virtual void DataLoaded();
};

}  // namespace fw7
