// The input dialog (unit KuFInput): one or more values of one kind, each a
// field checked before the dialog closes with OK. The handlers, fields, input
// edits and dialog object are the platform's, shared with framework-7; this
// generation's form accepts through its OK button's click handler.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "framework6/rtl/measurements.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/input_dialog.h"
#include "vcl/input_form.h"

namespace fw6 {

// Binds framework-6 to the input dialog shared with framework-7: enums and kind-specific
// IInputEdit interfaces define what a caller can read and set, CInputTraits hands the shared
// templates framework-6's measurement system and error routine, and thin classes instantiate those
// templates. Handlers (one per field kind) own each field's control and check its text,
// CInputFields gathers them for TInputForm, and the edit classes give the caller typed access to
// one handler. CInputDialog combines form and edits behind IInputDialog. On OK the form checks the
// fields in order and stays open at the first one refused.
enum class TCheckRange { chkNone = 0, chkMin = 1, chkMax = 2, chkMinMax = 3 };
// The number field's value kind, read and set through INumberInputEdit's GetValueType and
// SetValueType.
enum class TEditValue { edvInteger = 0, edvFloat = 1 };

// The typed access to one field of the input dialog.
class IInputEdit : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C76-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;

 protected:
  ~IInputEdit() = default;
};

// Adds nothing but its own IID, so a text field is told apart from the other kinds only by the
// interface it answers to.
class IAlphaInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C77-0FC5-11D4-B7D0-00105A20EB56}");

 protected:
  ~IAlphaInputEdit() = default;
};

class INumberInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C78-0FC5-11D4-B7D0-00105A20EB56}");
  // chkMinMax's value 3 is chkMin (1) and chkMax (2) together, so each bound can be tested as its
  // own bit.
  virtual TCheckRange GetCheckRange() = 0;
  virtual void SetCheckRange(TCheckRange check) = 0;
  virtual TEditValue GetValueType() = 0;
  virtual void SetValueType(TEditValue type) = 0;
  // Number bounds are doubles, unlike the measurement field's whole-number bounds below.
  virtual double GetMinValue() = 0;
  virtual void SetMinValue(double value) = 0;
  virtual double GetMaxValue() = 0;
  virtual void SetMaxValue(double value) = 0;
  virtual double GetIncrement() = 0;
  virtual void SetIncrement(double value) = 0;
  virtual int GetDecimals() = 0;
  virtual void SetDecimals(int decimals) = 0;
  virtual std::string GetRangeHint() = 0;
  virtual double GetValue() = 0;
  virtual void SetValue(double value) = 0;

 protected:
  ~INumberInputEdit() = default;
};

class IMaskInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C79-0FC5-11D4-B7D0-00105A20EB56}");
  // 0 mask unchanged, 1 date, 2 month and year, 3 time, 4 short time, 5 telephone.
  virtual std::uint8_t GetMaskKind() = 0;
  virtual void SetMaskKind(std::uint8_t kind) = 0;
  virtual std::string GetEditMask() = 0;
  virtual void SetEditMask(const std::string& mask) = 0;

 protected:
  ~IMaskInputEdit() = default;
};

class IMetricInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7A-0FC5-11D4-B7D0-00105A20EB56}");
  // The unit of the measurement system (TMeasurement as a number).
  virtual int GetMeasurement() = 0;
  virtual void SetMeasurement(int measurement) = 0;
  // The measurement field repeats the range members instead of deriving from INumberInputEdit,
  // because its values are std::int32_t, not double.
  virtual TCheckRange GetCheckRange() = 0;
  virtual void SetCheckRange(TCheckRange check) = 0;
  virtual std::int32_t GetMinValue() = 0;
  virtual void SetMinValue(std::int32_t value) = 0;
  virtual std::int32_t GetMaxValue() = 0;
  virtual void SetMaxValue(std::int32_t value) = 0;
  virtual std::string GetRangeHint() = 0;
  // In hundredths of a millimetre.
  virtual std::int32_t GetValue() = 0;
  virtual void SetValue(std::int32_t value) = 0;

 protected:
  ~IMetricInputEdit() = default;
};

// One dialog holds GetCount fields, and GetInputType sets the kind shared by all of them;
// GetPrompt, GetInputEdit, GetValue and SetValue each take a field's index.
class IInputDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7B-0FC5-11D4-B7D0-00105A20EB56}");
  // 0 text, 1 number, 2 masked, 3 measurement.
  virtual std::uint8_t GetInputType() = 0;
  virtual void SetInputType(std::uint8_t type) = 0;
  // Bit 0 shows the prompt, bit 1 the buttons (with a single field only).
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual int GetCount() = 0;
  virtual void SetCount(int count) = 0;
  virtual std::string GetPrompt(int index) = 0;
  virtual void SetPrompt(int index, const std::string& text) = 0;
  virtual IPtr<IInputEdit> GetInputEdit(int index) = 0;
  virtual std::string GetValue(int index) = 0;
  virtual void SetValue(int index, const std::string& text) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IInputDialog() = default;
};

// What framework-6 hands the shared input dialog.
struct CInputTraits {
  using Component = CComponent;
  using InterfacedComponent = CInterfacedComponent;
  using Measurement = CMeasurementSystem;
  using CheckRange = TCheckRange;
  using EditValue = TEditValue;
  // Framework-6's fixed setting of the shared templates' tolerance flag for number text.
  static constexpr bool kTolerantNumbers = false;
  // Never returns, so a refused field leaves its check by an exception rather than by a return
  // value.
  [[noreturn]] static void InputError(const std::string& text);
  // Formats an internal length as text in the measurement system's current unit.
  static std::string Length(const CMeasurementSystem& m, std::int32_t value) { return m.Format(value); }
  // Empty when the text cannot be read as a length, where Internal below returns m.Parse's result
  // directly.
  static std::optional<std::int32_t> ParseLength(const CMeasurementSystem& m, const std::string& text);
  static std::int32_t Internal(const CMeasurementSystem& m, const std::string& text) { return m.Parse(text); }
  static int GetUnit(const CMeasurementSystem& m) { return m.Measurement(); }
  // The unit is narrowed to std::uint8_t, so a value above 255 wraps, e.g. 257 becomes 1.
  static void SetUnit(CMeasurementSystem& m, int unit) { m.SetMeasurement(std::uint8_t(unit)); }
};

// Owns one control of a field and checks its text.
class CInputHandler : public vcl::TInputHandlerOf<CInputTraits> {
  // The class macro names CComponent, not the template base, as the parent for class lookup.
  DELPHI_CLASS(CInputHandler, CComponent)

 public:
  using TInputHandlerOf::TInputHandlerOf;
};

// Each kind's handler wraps its shared template around CInputHandler, so every kind is still a
// CInputHandler and fits the form's single field list.
class CAlphaInputHandler : public vcl::TAlphaInputHandlerOf<CInputHandler> {
  DELPHI_CLASS(CAlphaInputHandler, CInputHandler)

 public:
  using TAlphaInputHandlerOf::TAlphaInputHandlerOf;
};

class CNumberInputHandler : public vcl::TNumberInputHandlerOf<CInputHandler> {
  DELPHI_CLASS(CNumberInputHandler, CInputHandler)

 public:
  using TNumberInputHandlerOf::TNumberInputHandlerOf;
};

class CMaskInputHandler : public vcl::TMaskInputHandlerOf<CInputHandler> {
  DELPHI_CLASS(CMaskInputHandler, CInputHandler)

 public:
  using TMaskInputHandlerOf::TMaskInputHandlerOf;
};

class CMetricInputHandler : public vcl::TMetricInputHandlerOf<CInputHandler> {
  DELPHI_CLASS(CMetricInputHandler, CInputHandler)

 public:
  using TMetricInputHandlerOf::TMetricInputHandlerOf;
};

using CInputFields =
    vcl::TInputFieldsOf<CInputHandler, CAlphaInputHandler, CNumberInputHandler, CMaskInputHandler, CMetricInputHandler>;

// Holds the fields by value and takes its view from them, so the fields' controls and the form
// share one lifetime.
class TInputForm : public CDialog {
  DELPHI_CLASS(TInputForm, CDialog)

 public:
  explicit TInputForm(TComponent* owner);
  CInputFields& Fields() { return fields_; }
  CInputHandler* Handler(int index) const { return fields_.At(index); }
  vcl::TInputView& View() { return fields_.View(); }
  // OK: every field checked in order; the first refusal keeps the form open.
  void BB_OkClick();

 protected:
  // Enter accepts while the buttons are hidden.
  void KeyDown(int key) override;

 private:
  // A member rather than a pointer, so the handlers are destroyed with the form and need no
  // separate freeing.
  CInputFields fields_;
};

// The caller's typed access to one field.
class CAbstractInputEdit : public vcl::TAbstractInputEditOf<CInputHandler, IInputEdit> {
  // The macro names CInterfacedComponent as the parent, so the caller's edits are
  // reference-counted components, apart from the handlers they wrap.
  DELPHI_CLASS(CAbstractInputEdit, CInterfacedComponent)

 public:
  using TAbstractInputEditOf::TAbstractInputEditOf;
};

class CAlphaInputEdit : public vcl::TInputEditKindOf<CAbstractInputEdit, IAlphaInputEdit> {
  DELPHI_CLASS(CAlphaInputEdit, CAbstractInputEdit)

 public:
  using TInputEditKindOf::TInputEditKindOf;
};

// Each typed edit is also given its kind's handler class, so its getters and setters reach that
// handler's range, mask or unit.
class CNumberInputEdit : public vcl::TNumberInputEditOf<CAbstractInputEdit, INumberInputEdit, CNumberInputHandler> {
  DELPHI_CLASS(CNumberInputEdit, CAbstractInputEdit)

 public:
  using TNumberInputEditOf::TNumberInputEditOf;
};

class CMaskInputEdit : public vcl::TMaskInputEditOf<CAbstractInputEdit, IMaskInputEdit, CMaskInputHandler> {
  DELPHI_CLASS(CMaskInputEdit, CAbstractInputEdit)

 public:
  using TMaskInputEditOf::TMaskInputEditOf;
};

class CMetricInputEdit : public vcl::TMetricInputEditOf<CAbstractInputEdit, IMetricInputEdit, CMetricInputHandler> {
  DELPHI_CLASS(CMetricInputEdit, CAbstractInputEdit)

 public:
  using TMetricInputEditOf::TMetricInputEditOf;
};

// Instantiates the shared dialog with this file's form and its five edit kinds; the template
// chooses the edit class that matches the input type.
class CInputDialog : public vcl::TInputDialogOf<CAbstractVclDialog, IInputDialog, TInputForm, CAbstractInputEdit,
                                                CAlphaInputEdit, CNumberInputEdit, CMaskInputEdit, CMetricInputEdit> {
  DELPHI_COMPONENT_CLASS(CInputDialog, CAbstractVclDialog)

 public:
  using TInputDialogOf::TInputDialogOf;
  TInputForm& Form() const { return *form_; }

 protected:
  // Hands back the form the template holds; CAbstractVclDialog takes the returned control as the
  // dialog and frees it.
  vcl::TForm* CreateControl() override { return form_; }
};

}  // namespace fw6
