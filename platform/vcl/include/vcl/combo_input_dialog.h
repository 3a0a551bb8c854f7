// The combo-input dialog object of both framework generations: the
// interface's calls forwarded to the combo-input view of its form. Dialog is
// the generation's dialog-object base, constructible from an owner; Form
// offers View() and Execute().
#pragma once
#include <string>

#include "delphi/platform_strings.h"
#include "vcl/input_form.h"

namespace vcl {

template <class Dialog, class Interface, class Form>
class TComboInputDialogOf : public Dialog, public virtual Interface {
 public:
  explicit TComboInputDialogOf(delphi::TComponent* owner)
      : Dialog(owner), form_(delphi::New<Form>(this)), items_(delphi::New<delphi::TStringList>()) {
    items_->OnChange = [this](delphi::TObject*) { View().SetItems(items_->ToVector()); };
  }
  ~TComboInputDialogOf() override { delphi::Free(items_); }
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Dialog::FindInterface(iid);
  }

  std::string GetPrompt() override { return View().Prompt(); }
  void SetPrompt(const std::string& text) override { View().SetPrompt(text); }
  delphi::TStrings* GetItems() override { return items_; }
  bool GetListOnly() override { return View().ListOnly(); }
  void SetListOnly(bool listOnly) override { View().SetListOnly(listOnly); }
  std::string GetValue() override { return View().Value(); }
  void SetValue(const std::string& value) override { View().SetValue(value); }
  bool GetSecondVisible() override { return View().SecondVisible(); }
  void SetSecondVisible(bool visible) override { View().SetSecondVisible(visible); }
  std::string GetPrompt2() override { return View().Prompt2(); }
  void SetPrompt2(const std::string& text) override { View().SetPrompt2(text); }
  std::string GetValue2() override { return View().Value2(); }
  void SetValue2(const std::string& value) override { View().SetValue2(value); }
  bool Execute() override { return form_->Execute(); }

 protected:
  TComboInputView& View() const { return form_->View(); }
  Form* form_;                   // owned as a component
  delphi::TStringList* items_;  // the combo box's list
};

}  // namespace vcl
