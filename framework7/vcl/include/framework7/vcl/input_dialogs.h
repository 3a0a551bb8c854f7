// The input dialog (unit KuFInput): one or more values of one kind, each a
// field checked before the dialog closes with OK; and the combo-input dialog
// (unit KuFComboInput). The forms' controls and layout are the platform's
// input views.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework7/rtl/measurements.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/combo_input_dialog.h"
#include "vcl/input_form.h"
#include "vcl/mask_edit.h"
#include "vcl/number_edit.h"

class QLineEdit;

namespace fw7 {

// Owns one control of a field and checks its text.
class CInputHandler : public CComponent {
  FW7_CLASS(CInputHandler, CComponent)

 public:
  explicit CInputHandler(TComponent* owner) : CComponent(owner) {}
  ~CInputHandler() override;
  // Made once, on the given panel (Make runs it).
  virtual QWidget* CreateControl(QWidget* parent) = 0;
  void Make(QWidget* parent) { control_ = CreateControl(parent); }
  QWidget* Control() const { return control_; }
  virtual std::string GetText();  // trimmed
  virtual void SetText(const std::string& text);
  virtual void Validate() {}

 private:
  QWidget* control_ = nullptr;
};

class CAlphaInputHandler : public CInputHandler {
  FW7_CLASS(CAlphaInputHandler, CInputHandler)

 public:
  using CInputHandler::CInputHandler;
  QWidget* CreateControl(QWidget* parent) override;
};

class CNumberInputHandler : public CInputHandler {
  FW7_CLASS(CNumberInputHandler, CInputHandler)

 public:
  using CInputHandler::CInputHandler;
  QWidget* CreateControl(QWidget* parent) override;
  void Validate() override;
  vcl::KuNumberEdit& Edit() const { return static_cast<vcl::KuNumberEdit&>(*Control()); }
  std::string RangeHint() const;
};

class CMaskInputHandler : public CInputHandler {
  FW7_CLASS(CMaskInputHandler, CInputHandler)

 public:
  using CInputHandler::CInputHandler;
  QWidget* CreateControl(QWidget* parent) override;
  std::string GetText() override;
  void SetText(const std::string& text) override;
  void Validate() override;
  vcl::KuMaskEdit& Edit() const { return static_cast<vcl::KuMaskEdit&>(*Control()); }
  std::uint8_t MaskKind() const { return maskKind_; }
  void SetMaskKind(std::uint8_t kind);

 private:
  vcl::CMaskEditHandler mask_;
  std::uint8_t maskKind_ = 0;
};

class CMetricInputHandler : public CInputHandler {
  FW7_CLASS(CMetricInputHandler, CInputHandler)

 public:
  explicit CMetricInputHandler(TComponent* owner);
  ~CMetricInputHandler() override;
  QWidget* CreateControl(QWidget* parent) override;
  void Validate() override;
  CMeasurementSystem& Measurement() const { return *measurement_; }
  TCheckRange CheckRange = TCheckRange::chkNone;
  std::int32_t MinValue = -2147483647;  // no minimum
  std::int32_t MaxValue = 2147483647;   // no maximum
  std::string RangeHint() const;
  std::int32_t GetValue();
  void SetValue(std::int32_t value);

 private:
  CMeasurementSystem* measurement_;
};

class TInputForm : public CDialog {
  FW7_CLASS(TInputForm, CDialog)

 public:
  explicit TInputForm(TComponent* owner);
  std::uint8_t InputType() const { return inputType_; }
  void SetInputType(std::uint8_t type);
  std::uint8_t Options() const { return view_.Options; }
  void SetOptions(std::uint8_t options);
  int Count() const { return int(handlers_.size()); }
  void SetCount(int count);
  std::string Prompt(int index) const;
  void SetPrompt(int index, const std::string& text);
  std::string Value(int index) const;
  void SetValue(int index, const std::string& text);
  CInputHandler* Handler(int index) const { return handlers_.at(index); }
  vcl::TInputView& View() { return view_; }

 protected:
  bool QueryAccept() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateInputs(std::uint8_t type, int count);
  vcl::TInputView view_;
  std::uint8_t inputType_ = 0;
  std::vector<CInputHandler*> handlers_;  // owned as components
};

// The caller's typed access to one field.
class CAbstractInputEdit : public CInterfacedComponent, public virtual IInputEdit {
  FW7_CLASS(CAbstractInputEdit, CInterfacedComponent)

 public:
  explicit CAbstractInputEdit(CInputHandler* handler) : CInterfacedComponent(nullptr), handler_(handler) {}
  void* FindInterface(const TGUID& iid) override;
  std::string GetText() override { return handler_ ? handler_->GetText() : std::string(); }
  void SetText(const std::string& text) override {
    if (handler_) handler_->SetText(text);
  }
  // The dialog lets go of its fields: a reference a caller kept does nothing more.
  void Detach() { handler_ = nullptr; }

 protected:
  // Lives as long as the dialog or a caller holds it.
  bool IsRefCounted() const override { return true; }
  CInputHandler* handler_;
};

class CInputDialog : public CAbstractVclDialog, public virtual IInputDialog {
  FW7_COMPONENT_CLASS(CInputDialog, CAbstractVclDialog)

 public:
  explicit CInputDialog(TComponent* owner);
  ~CInputDialog() override;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TInputForm& Form() const { return *form_; }

  std::uint8_t GetInputType() override { return form_->InputType(); }
  void SetInputType(std::uint8_t type) override;
  std::uint8_t GetOptions() override { return form_->Options(); }
  void SetOptions(std::uint8_t options) override { form_->SetOptions(options); }
  int GetCount() override { return form_->Count(); }
  void SetCount(int count) override;
  std::string GetPrompt(int index) override { return form_->Prompt(index); }
  void SetPrompt(int index, const std::string& text) override { form_->SetPrompt(index, text); }
  IPtr<IInputEdit> GetInputEdit(int index) override;
  std::string GetValue(int index) override { return form_->Value(index); }
  void SetValue(int index, const std::string& text) override { form_->SetValue(index, text); }
  bool Execute() override { return form_->Execute(); }

 private:
  void CreateEdits();
  void FreeEdits();
  TInputForm* form_;  // owned as a component
  std::vector<IPtr<CAbstractInputEdit>> edits_;
};

class TComboInputForm : public CDialog {
  FW7_CLASS(TComboInputForm, CDialog)

 public:
  explicit TComboInputForm(TComponent* owner);
  vcl::TComboInputView& View() { return view_; }

 private:
  vcl::TComboInputView view_;
};

class CComboInputDialog : public vcl::TComboInputDialogOf<CAbstractVclDialog, IComboInputDialog, TComboInputForm> {
  FW7_COMPONENT_CLASS(CComboInputDialog, CAbstractVclDialog)

 public:
  using TComboInputDialogOf::TComboInputDialogOf;
  IFormHost& GetForm() override { return *form_; }
  TComboInputForm& Form() const { return *form_; }
};

}  // namespace fw7
