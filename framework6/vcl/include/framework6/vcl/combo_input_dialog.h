// The combo-input dialog (unit KuFComboInput): one value from a combo box,
// with an optional second free-text value below it. The form's controls and
// behaviour are the platform's, shared with framework-7.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/combo_input_dialog.h"
#include "vcl/input_form.h"

namespace fw6 {

class IComboInputDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{2F3A3211-7843-11D4-B803-00105A20EB56}");
  virtual std::string GetPrompt() = 0;
  virtual void SetPrompt(const std::string& text) = 0;
  virtual TStrings* GetItems() = 0;
  virtual bool GetListOnly() = 0;
  virtual void SetListOnly(bool listOnly) = 0;
  virtual std::string GetValue() = 0;
  virtual void SetValue(const std::string& value) = 0;
  virtual bool GetSecondVisible() = 0;
  virtual void SetSecondVisible(bool visible) = 0;
  virtual std::string GetPrompt2() = 0;
  virtual void SetPrompt2(const std::string& text) = 0;
  virtual std::string GetValue2() = 0;
  virtual void SetValue2(const std::string& value) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IComboInputDialog() = default;
};

class TComboInputForm : public CDialog {
  DELPHI_CLASS(TComboInputForm, CDialog)

 public:
  explicit TComboInputForm(TComponent* owner);
  vcl::TComboInputView& View() { return view_; }

 private:
  vcl::TComboInputView view_;
};

class CComboInputDialog : public vcl::TComboInputDialogOf<CAbstractVclDialog, IComboInputDialog, TComboInputForm> {
  DELPHI_COMPONENT_CLASS(CComboInputDialog, CAbstractVclDialog)

 public:
  using TComboInputDialogOf::TComboInputDialogOf;
  TComboInputForm& Form() const { return *form_; }

 protected:
  vcl::TForm* CreateControl() override { return form_; }
};

}  // namespace fw6
