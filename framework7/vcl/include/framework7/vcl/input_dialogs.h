// The input dialog (unit KuFInput): one or more values of one kind, each a
// field checked before the dialog closes with OK; and the combo-input dialog
// (unit KuFComboInput). The forms' controls and layout are the platform's
// input views.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework7/rtl/measurements.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/combo_input_dialog.h"
#include "vcl/input_dialog.h"
#include "vcl/input_form.h"
#include "vcl/mask_edit.h"
#include "vcl/number_edit.h"

class QLineEdit;

namespace fw7 {

// What framework-7 hands the shared input dialog.
struct CInputTraits {
  using Component = CComponent;
  using InterfacedComponent = CInterfacedComponent;
  using Measurement = CMeasurementSystem;
  using CheckRange = TCheckRange;
  using EditValue = TEditValue;
  // Handed to the shared templates as a compile-time switch; its effect is decided there.
  static constexpr bool kTolerantNumbers = true;
  // Declared noreturn, so a call never comes back: a failed check leaves the caller's path.
  [[noreturn]] static void InputError(const std::string& text);
  // Length formats an internal value through the measurement system. ParseLength reports failure
  // as an empty optional, while Internal always returns a plain value.
  static std::string Length(const CMeasurementSystem& m, std::int32_t value) { return m.FormatValue(value); }
  static std::optional<std::int32_t> ParseLength(const CMeasurementSystem& m, const std::string& text);
  static std::int32_t Internal(const CMeasurementSystem& m, const std::string& text) {
    return m.ParseToInternal(text);
  }
  // The unit is passed across as a plain int in both directions.
  static int GetUnit(const CMeasurementSystem& m) { return m.GetMeasurement(); }
  static void SetUnit(CMeasurementSystem& m, int unit) { m.SetMeasurement(unit); }
};

// Owns one control of a field and checks its text.
class CInputHandler : public vcl::TInputHandlerOf<CInputTraits> {
  // The registered parent is CComponent, the Component type named in the traits, rather than the
  // template base.
  FW7_CLASS(CInputHandler, CComponent)

 public:
  using TInputHandlerOf::TInputHandlerOf;
};

// Binds the platform's handler template for one field kind over CInputHandler. The number, mask
// and metric handlers below follow the same pattern, and each registers CInputHandler as its
// parent.
class CAlphaInputHandler : public vcl::TAlphaInputHandlerOf<CInputHandler> {
  FW7_CLASS(CAlphaInputHandler, CInputHandler)

 public:
  using TAlphaInputHandlerOf::TAlphaInputHandlerOf;
};

class CNumberInputHandler : public vcl::TNumberInputHandlerOf<CInputHandler> {
  FW7_CLASS(CNumberInputHandler, CInputHandler)

 public:
  using TNumberInputHandlerOf::TNumberInputHandlerOf;
};

class CMaskInputHandler : public vcl::TMaskInputHandlerOf<CInputHandler> {
  FW7_CLASS(CMaskInputHandler, CInputHandler)

 public:
  using TMaskInputHandlerOf::TMaskInputHandlerOf;
};

class CMetricInputHandler : public vcl::TMetricInputHandlerOf<CInputHandler> {
  FW7_CLASS(CMetricInputHandler, CInputHandler)

 public:
  using TMetricInputHandlerOf::TMetricInputHandlerOf;
};

using CInputFields =
    vcl::TInputFieldsOf<CInputHandler, CAlphaInputHandler, CNumberInputHandler, CMaskInputHandler, CMetricInputHandler>;

// fields_ owns the handlers and the view. Handler(index) and View() reach into it, so they are
// valid only while the form lives.
class TInputForm : public CDialog {
  FW7_CLASS(TInputForm, CDialog)

 public:
  explicit TInputForm(TComponent* owner);
  CInputFields& Fields() { return fields_; }
  CInputHandler* Handler(int index) const { return fields_.At(index); }
  vcl::TInputView& View() { return fields_.View(); }

 protected:
  // The form's hook that decides whether OK may close it.
  bool QueryAccept() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CInputFields fields_;
};

// The caller's typed access to one field.
class CAbstractInputEdit : public vcl::TAbstractInputEditOf<CInputHandler, IInputEdit> {
  // Registered under CInterfacedComponent, the interfaced type named in the traits.
  FW7_CLASS(CAbstractInputEdit, CInterfacedComponent)

 public:
  using TAbstractInputEditOf::TAbstractInputEditOf;
};

class CAlphaInputEdit : public vcl::TInputEditKindOf<CAbstractInputEdit, IAlphaInputEdit> {
  FW7_CLASS(CAlphaInputEdit, CAbstractInputEdit)

 public:
  using TInputEditKindOf::TInputEditKindOf;
};

// The number, mask and metric edits also name their handler kind, giving typed access to that
// handler. The alpha edit names none.
class CNumberInputEdit : public vcl::TNumberInputEditOf<CAbstractInputEdit, INumberInputEdit, CNumberInputHandler> {
  FW7_CLASS(CNumberInputEdit, CAbstractInputEdit)

 public:
  using TNumberInputEditOf::TNumberInputEditOf;
};

class CMaskInputEdit : public vcl::TMaskInputEditOf<CAbstractInputEdit, IMaskInputEdit, CMaskInputHandler> {
  FW7_CLASS(CMaskInputEdit, CAbstractInputEdit)

 public:
  using TMaskInputEditOf::TMaskInputEditOf;
};

class CMetricInputEdit : public vcl::TMetricInputEditOf<CAbstractInputEdit, IMetricInputEdit, CMetricInputHandler> {
  FW7_CLASS(CMetricInputEdit, CAbstractInputEdit)

 public:
  using TMetricInputEditOf::TMetricInputEditOf;
};

// The template receives the form type, the base edit and four edit kinds. form_ belongs to the
// template base and is dereferenced without a check by GetForm and Form.
class CInputDialog : public vcl::TInputDialogOf<CAbstractVclDialog, IInputDialog, TInputForm, CAbstractInputEdit,
                                                CAlphaInputEdit, CNumberInputEdit, CMaskInputEdit, CMetricInputEdit> {
  FW7_COMPONENT_CLASS(CInputDialog, CAbstractVclDialog)

 public:
  using TInputDialogOf::TInputDialogOf;
  IFormHost& GetForm() override { return *form_; }
  TInputForm& Form() const { return *form_; }
};

// The view is held by value, so it lives and dies with the form.
class TComboInputForm : public CDialog {
  FW7_CLASS(TComboInputForm, CDialog)

 public:
  explicit TComboInputForm(TComponent* owner);
  vcl::TComboInputView& View() { return view_; }

 private:
  vcl::TComboInputView view_;
};

// Same pattern as CInputDialog: form_ comes from the template base and is dereferenced unchecked.
class CComboInputDialog : public vcl::TComboInputDialogOf<CAbstractVclDialog, IComboInputDialog, TComboInputForm> {
  FW7_COMPONENT_CLASS(CComboInputDialog, CAbstractVclDialog)

 public:
  using TComboInputDialogOf::TComboInputDialogOf;
  IFormHost& GetForm() override { return *form_; }
  TComboInputForm& Form() const { return *form_; }
};

}  // namespace fw7
