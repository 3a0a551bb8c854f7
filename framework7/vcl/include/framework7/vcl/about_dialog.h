// The about box (unit KuFAbout): the running program's name, version,
// copyright and contact links from the environment's application information.
#pragma once
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"

class QLabel;
class QPushButton;

namespace fw7 {

class KuEmailLink;
class KuHyperLink;

class TAboutForm : public CDialog {
  FW7_CLASS(TAboutForm, CDialog)

 public:
  explicit TAboutForm(TComponent* owner);

 protected:
  void DoUpdateData(bool load) override;

 private:
  QLabel* imgLogo_;
  QLabel* lblWarning_;
  QLabel* lblProductName_;
  QLabel* lblVersion_;
  QLabel* lblCopyright_;
  QLabel* lblRights_;
  QLabel* lblContact_;
  QLabel* lblHomePage_;
  KuEmailLink* lnkEmail_;
  KuHyperLink* lnkHomePage_;
  KuHyperLink* lnkTechSupport_;
  QLabel* lblTechSupportPhone_;
  QPushButton* btnSysInfo_;
};

class CAboutDialog : public CAbstractVclDialog, public virtual IAboutDialog {
  FW7_COMPONENT_CLASS(CAboutDialog, CAbstractVclDialog)

 public:
  explicit CAboutDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TAboutForm& Form() const { return *form_; }
  int Execute() override { return form_->ShowModal(); }

 private:
  TAboutForm* form_;  // owned as a component
};

}  // namespace fw7
