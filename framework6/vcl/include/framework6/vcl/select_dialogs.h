// The radio-select (unit KuFRadioSelect) and list-select (unit KuFListSelect)
// dialogs: the user picks one item, or several from the list. The forms'
// controls and behaviour are the platform's, shared with framework-7.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/select_forms.h"

class QListWidget;

namespace fw6 {

class IRadioSelectDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C82-0FC5-11D4-B7D0-00105A20EB56}");
  // The radio group's caption.
  virtual std::string GetPrompt() = 0;
  virtual void SetPrompt(const std::string& prompt) = 0;
  virtual TStrings* GetItems() = 0;
  virtual int GetItemIndex() = 0;
  virtual void SetItemIndex(int index) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IRadioSelectDialog() = default;
};

class IListSelectDialog : public virtual IRadioSelectDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C83-0FC5-11D4-B7D0-00105A20EB56}");
  virtual bool GetMultiSelect() = 0;
  virtual void SetMultiSelect(bool multiSelect) = 0;
  // The texts of the selected items in list order; the list belongs to the form.
  virtual TStrings* GetSelectedItems() = 0;

 protected:
  ~IListSelectDialog() = default;
};

class TRadioSelectForm : public CDialog {
  DELPHI_CLASS(TRadioSelectForm, CDialog)

 public:
  explicit TRadioSelectForm(TComponent* owner);
  TStrings* Items() const { return body_.Items(); }
  std::string Prompt() const { return body_.Prompt(); }
  void SetPrompt(const std::string& prompt) { body_.SetPrompt(prompt); }
  int ItemIndex() const { return body_.ItemIndex(); }
  void SetItemIndex(int index) { body_.SetItemIndex(index); }

 private:
  vcl::TRadioSelectBody body_;
};

class TListSelectForm : public CDialog {
  DELPHI_CLASS(TListSelectForm, CDialog)

 public:
  explicit TListSelectForm(TComponent* owner);
  TStrings* Items() const { return body_.Items(); }
  std::string Prompt() const { return body_.Prompt(); }
  void SetPrompt(const std::string& prompt) { body_.SetPrompt(prompt); }
  int ItemIndex() const { return body_.ItemIndex(); }
  void SetItemIndex(int index) { body_.SetItemIndex(index); }
  bool MultiSelect() const { return body_.MultiSelect(); }
  void SetMultiSelect(bool on) { body_.SetMultiSelect(on); }
  TStrings* SelectedItems() { return body_.SelectedItems(); }
  QListWidget& List() const { return body_.List(); }
  // The base's answer, and an item must be selected.
  bool QueryAccept() override;

 private:
  vcl::TListSelectBody body_;
};

class CRadioSelectDialog : public vcl::TSelectDialogOf<CAbstractVclDialog, IRadioSelectDialog, TRadioSelectForm> {
  DELPHI_COMPONENT_CLASS(CRadioSelectDialog, CAbstractVclDialog)

 public:
  using TSelectDialogOf::TSelectDialogOf;
  void* FindInterface(const TGUID& iid) override;
  TRadioSelectForm& Form() const { return *form_; }

 protected:
  vcl::TForm* CreateControl() override { return form_; }
};

class CListSelectDialog : public vcl::TListSelectDialogOf<CAbstractVclDialog, IListSelectDialog, TListSelectForm> {
  DELPHI_COMPONENT_CLASS(CListSelectDialog, CAbstractVclDialog)

 public:
  using TListSelectDialogOf::TListSelectDialogOf;
  void* FindInterface(const TGUID& iid) override;
  TListSelectForm& Form() const { return *form_; }

 protected:
  vcl::TForm* CreateControl() override { return form_; }
};

}  // namespace fw6
