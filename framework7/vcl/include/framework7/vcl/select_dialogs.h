// The radio-select (unit KuFRadioSelect) and list-select (unit KuFListSelect)
// dialogs: the user picks one item, or several from the list. The forms'
// controls and behaviour are the platform's, shared with framework-6.
#pragma once
#include <string>

#include "delphi/platform_strings.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/select_forms.h"

namespace fw7 {

class TRadioSelectForm : public CDialog {
  FW7_CLASS(TRadioSelectForm, CDialog)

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
  FW7_CLASS(TListSelectForm, CDialog)

 public:
  explicit TListSelectForm(TComponent* owner);
  TStrings* Items() const { return body_.Items(); }
  std::string Prompt() const { return body_.Prompt(); }
  void SetPrompt(const std::string& prompt) { body_.SetPrompt(prompt); }
  int ItemIndex() const { return body_.ItemIndex(); }
  void SetItemIndex(int index) { body_.SetItemIndex(index); }
  bool MultiSelect() const { return body_.MultiSelect(); }
  void SetMultiSelect(bool on) { body_.SetMultiSelect(on); }
  // Refilled with the selected items' texts on every call; the form owns it.
  TStrings* SelectedItems() { return body_.SelectedItems(); }
  QListWidget& List() const { return body_.List(); }

 protected:
  bool QueryAccept() override;

 private:
  vcl::TListSelectBody body_;
};

class CRadioSelectDialog : public vcl::TSelectDialogOf<CAbstractVclDialog, IRadioSelectDialog, TRadioSelectForm> {
  FW7_COMPONENT_CLASS(CRadioSelectDialog, CAbstractVclDialog)

 public:
  using TSelectDialogOf::TSelectDialogOf;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TRadioSelectForm& Form() const { return *form_; }
};

class CListSelectDialog : public vcl::TListSelectDialogOf<CAbstractVclDialog, IListSelectDialog, TListSelectForm> {
  FW7_COMPONENT_CLASS(CListSelectDialog, CAbstractVclDialog)

 public:
  using TListSelectDialogOf::TListSelectDialogOf;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TListSelectForm& Form() const { return *form_; }
};

}  // namespace fw7
