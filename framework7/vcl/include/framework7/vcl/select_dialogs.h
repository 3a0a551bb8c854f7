// The radio-select (unit KuFRadioSelect) and list-select (unit KuFListSelect)
// dialogs: the user picks one item, or several from the list.
#pragma once
#include <string>

#include "delphi/platform_strings.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QResizeEvent;
class QShowEvent;

namespace fw7 {

// The part both forms share: items shown on each showing, OK and Cancel
// centred 16 pixels apart before each showing and on each resize.
class TSelectForm : public CDialog {
  FW7_CLASS(TSelectForm, CDialog)

 public:
  TSelectForm(TComponent* owner, const std::string& className, const std::string& caption);
  ~TSelectForm() override;
  TStrings* Items() const { return items_; }
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Builds the item controls from Items.
  virtual void ShowItems() = 0;
  vcl::TButton* ok_;
  vcl::TButton* cancel_;

 private:
  TStringList* items_;
};

class TRadioSelectForm : public TSelectForm {
  FW7_CLASS(TRadioSelectForm, TSelectForm)

 public:
  explicit TRadioSelectForm(TComponent* owner);
  std::string Prompt() const;
  void SetPrompt(const std::string& prompt);
  int ItemIndex() const override { return itemIndex_; }
  void SetItemIndex(int index) override;

 protected:
  void ShowItems() override;

 private:
  QGroupBox* group_;
  QButtonGroup* buttons_;
  int itemIndex_ = -1;
};

class TListSelectForm : public TSelectForm {
  FW7_CLASS(TListSelectForm, TSelectForm)

 public:
  explicit TListSelectForm(TComponent* owner);
  ~TListSelectForm() override;
  std::string Prompt() const;
  void SetPrompt(const std::string& prompt);
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  // Refilled with the selected items' texts on every call; the form owns it.
  TStrings* SelectedItems();
  QListWidget& List() const { return *list_; }

 protected:
  void ShowItems() override;
  bool QueryAccept() override;

 private:
  QLabel* prompt_;
  QListWidget* list_;
  int itemIndex_ = -1;  // until the list is filled
  TStringList* selected_ = nullptr;
};

class CRadioSelectDialog : public CAbstractVclDialog, public virtual IRadioSelectDialog {
  FW7_COMPONENT_CLASS(CRadioSelectDialog, CAbstractVclDialog)

 public:
  explicit CRadioSelectDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TRadioSelectForm& Form() const { return *form_; }
  std::string GetPrompt() override { return form_->Prompt(); }
  void SetPrompt(const std::string& prompt) override { form_->SetPrompt(prompt); }
  TStrings* GetItems() override { return form_->Items(); }
  int GetItemIndex() override { return form_->ItemIndex(); }
  void SetItemIndex(int index) override { form_->SetItemIndex(index); }
  bool Execute() override { return form_->Execute(); }

 private:
  TRadioSelectForm* form_;  // owned as a component
};

class CListSelectDialog : public CAbstractVclDialog, public virtual IListSelectDialog {
  FW7_COMPONENT_CLASS(CListSelectDialog, CAbstractVclDialog)

 public:
  explicit CListSelectDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TListSelectForm& Form() const { return *form_; }
  std::string GetPrompt() override { return form_->Prompt(); }
  void SetPrompt(const std::string& prompt) override { form_->SetPrompt(prompt); }
  TStrings* GetItems() override { return form_->Items(); }
  int GetItemIndex() override { return form_->ItemIndex(); }
  void SetItemIndex(int index) override { form_->SetItemIndex(index); }
  bool Execute() override { return form_->Execute(); }
  bool GetMultiSelect() override { return form_->MultiSelect(); }
  void SetMultiSelect(bool on) override { form_->SetMultiSelect(on); }
  TStrings* GetSelectedItems() override { return form_->SelectedItems(); }

 private:
  TListSelectForm* form_;  // owned as a component
};

}  // namespace fw7
