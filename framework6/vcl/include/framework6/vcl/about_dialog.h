// The About box (unit KuFAbout) with the application context's facts, and
// the product-information window it opens (unit KuFProductInfo).
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/controls.h"

class QLabel;
class QTreeWidget;

namespace fw6 {

class KuEmailLink;
class KuInternetLink;

class TProductInfoForm : public CDialog {
  DELPHI_CLASS(TProductInfoForm, CDialog)

 public:
  explicit TProductInfoForm(TComponent* owner);
  // A version text beginning with "Version" loses that word and is trimmed.
  void AddRow(const std::string& name, const std::string& version);
  int RowCount() const;
  std::string RowText(int row, int column) const;
  // Each row: its name, CR LF, "Version: ", its version, CR LF CR LF.
  std::string InfoText() const;
  void CopyInfo() const;

 private:
  QTreeWidget* lsvInfo_;
};

class TAboutForm : public CDialog {
  DELPHI_CLASS(TAboutForm, CDialog)

 public:
  // Takes the application context's facts.
  explicit TAboutForm(TComponent* owner);
  // The product-information window, filled; the caller frees it.
  TProductInfoForm* NewProductInfo();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowProductInfo();
  std::string title_, productVersion_, versionNote_, fileVersion_, companyName_, copyright_;
  QLabel* productName_;
  QLabel* version_;
  QLabel* copyrightLabel_;
  QLabel* rightsLabel_;
  QLabel* homePageLabel_;
  QLabel* emailLabel_;
  KuInternetLink* homePage_;
  KuEmailLink* email_;
  KuInternetLink* techSupport_;
};

class CAboutDialog : public CAbstractVclDialog, public virtual IAboutDialog {
  DELPHI_COMPONENT_CLASS(CAboutDialog, CAbstractVclDialog)

 public:
  explicit CAboutDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  TAboutForm& Form() const { return *form_; }
  // Shows the box modally; the modal result is the form's.
  void Execute() override { modalResult_ = form_->ShowModal(); }
  int ModalResult() const { return modalResult_; }

 protected:
  vcl::TForm* CreateControl() override { return form_; }

 private:
  TAboutForm* form_;  // owned as a component
  int modalResult_ = 0;
};

}  // namespace fw6
