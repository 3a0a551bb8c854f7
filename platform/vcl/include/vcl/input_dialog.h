// The input dialog of both framework generations: the field handlers that
// make and check each field's control, the fields of the input form, the
// typed input edits a caller holds, and the dialog object. A generation
// names its classes on these templates and hands in its differences through
// its input traits G:
//   Component, InterfacedComponent   the bases of handlers and input edits
//   Measurement                      the measurement system
//   CheckRange, EditValue            the interfaces' enumerations
//   [[noreturn]] InputError(text)    raises the generation's input exception
//   Length(m, value)                 a length as text in m's unit
//   ParseLength(m, text)             a number's length; "Invalid number" as the
//                                    conversion exception, nullopt beyond 32 bits
//   Internal(m, text)                the text's length; the conversion exception
//                                    when it is none
//   GetUnit(m), SetUnit(m, unit)     m's unit as a number
//   kTolerantNumbers                 whether number fields compare within 0.000001
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "delphi/format.h"
#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "delphi/text_utils.h"
#include "vcl/engines/edit_mask.h"
#include "vcl/engines/number_rules.h"
#include "vcl/input_form.h"
#include "vcl/mask_edit.h"
#include "vcl/number_edit.h"
#include "vcl/text.h"

namespace vcl {

// The range hint of a field: absent limits are the two extreme values.
template <class F>
std::string FieldRangeHint(int check, double min, double max, F format) {
  const std::string minText = format(min), maxText = format(max);
  return RangeHint(CheckRange(check), min == -2147483647 ? nullptr : &minText,
                   max == 2147483647 ? nullptr : &maxText);
}

// Owns one control of a field and checks its text.
template <class G>
class TInputHandlerOf : public G::Component {
 public:
  using Traits = G;
  explicit TInputHandlerOf(delphi::TComponent* owner) : G::Component(owner) {}
  ~TInputHandlerOf() override { delete control_; }
  // Made once, on the given panel (Make runs it).
  virtual QWidget* CreateControl(QWidget* parent) = 0;
  void Make(QWidget* parent) { control_ = CreateControl(parent); }
  QWidget* Control() const { return control_; }
  // Trimmed.
  virtual std::string GetText() {
    auto* edit = dynamic_cast<QLineEdit*>(control_);
    return edit ? delphi::Trim(FromQt(edit->text())) : std::string();
  }
  virtual void SetText(const std::string& text) {
    if (auto* edit = dynamic_cast<QLineEdit*>(control_)) edit->setText(ToQt(text));
  }
  virtual void Validate() {}

 private:
  QWidget* control_ = nullptr;
};

template <class Base>
class TAlphaInputHandlerOf : public Base {
 public:
  using Base::Base;
  QWidget* CreateControl(QWidget* parent) override { return new QLineEdit(parent); }
};

template <class Base>
class TNumberInputHandlerOf : public Base {
 public:
  using Base::Base;
  QWidget* CreateControl(QWidget* parent) override { return new KuNumberEdit(parent, Base::Traits::kTolerantNumbers); }
  // The edit has shown its own message already.
  void Validate() override {
    if (!Edit().IsValueValid()) delphi::Abort();
  }
  KuNumberEdit& Edit() const { return static_cast<KuNumberEdit&>(*this->Control()); }
  std::string RangeHint() const {
    return FieldRangeHint(int(Edit().GetCheckRange()), Edit().MinValue(), Edit().MaxValue(),
                          [](double v) { return delphi::Format("%g", v); });
  }
};

template <class Base>
class TMaskInputHandlerOf : public Base {
 public:
  using Base::Base;
  QWidget* CreateControl(QWidget* parent) override {
    auto* edit = new KuMaskEdit(parent);
    mask_.SetEdit(edit);
    return edit;
  }
  std::string GetText() override { return delphi::Trim(mask_.GetText()); }
  void SetText(const std::string& text) override { mask_.SetText(text); }
  void Validate() override {
    Edit().ValidateEdit();
    try {
      CheckMaskKind(maskKind_, Edit().MaskedText(), delphi::FormatSettings());
    } catch (const EMaskRangeError& e) {
      Base::Traits::InputError(e.Message());
    }
  }
  KuMaskEdit& Edit() const { return static_cast<KuMaskEdit&>(*this->Control()); }
  // 0 mask unchanged, 1 date, 2 month and year, 3 time, 4 short time, 5 telephone.
  std::uint8_t MaskKind() const { return maskKind_; }
  void SetMaskKind(std::uint8_t kind) {
    maskKind_ = kind;
    const std::string mask = MaskOfKind(kind, delphi::FormatSettings());
    if (!mask.empty()) Edit().SetEditMask(mask);
  }

 private:
  CMaskEditHandler mask_;
  std::uint8_t maskKind_ = 0;
};

template <class Base>
class TMetricInputHandlerOf : public Base {
 public:
  using G = typename Base::Traits;
  explicit TMetricInputHandlerOf(delphi::TComponent* owner)
      : Base(owner), measurement_(delphi::New<typename G::Measurement>()) {}
  ~TMetricInputHandlerOf() override { delphi::Free(measurement_); }
  QWidget* CreateControl(QWidget* parent) override { return new QLineEdit(parent); }
  typename G::Measurement& Measurement() const { return *measurement_; }
  typename G::CheckRange CheckRange = G::CheckRange::chkNone;
  std::int32_t MinValue = -2147483647;  // no minimum
  std::int32_t MaxValue = 2147483647;   // no maximum
  std::string RangeHint() const {
    return FieldRangeHint(int(CheckRange), MinValue, MaxValue,
                          [this](double v) { return G::Length(*measurement_, std::int32_t(v)); });
  }
  void Validate() override {
    const std::string text = this->GetText();
    if (!G::Measurement::IsNumber(G::Measurement::ExtractNumber(text)))
      G::InputError(delphi::Format("Invalid value: '%s'", text));
    const std::string minText = G::Length(*measurement_, MinValue), maxText = G::Length(*measurement_, MaxValue);
    const std::optional<std::int32_t> value = G::ParseLength(*measurement_, text);
    // Beyond what a field can hold: out of any range it could have.
    if (!value) G::InputError(delphi::Format("Value is out of range [%s..%s]", minText, maxText));
    const bool tooLow = *value < MinValue, tooHigh = *value > MaxValue;
    switch (CheckRange) {
      case G::CheckRange::chkMin:
        if (tooLow) G::InputError(delphi::Format("'%s' must be greater than or equal '%s'", "Value", minText));
        break;
      case G::CheckRange::chkMax:
        if (tooHigh) G::InputError(delphi::Format("'%s' must be less than or equal '%s'", "Value", maxText));
        break;
      case G::CheckRange::chkMinMax:
        if (tooLow || tooHigh) G::InputError(delphi::Format("Value is out of range [%s..%s]", minText, maxText));
        break;
      default: break;
    }
  }
  // In the measurement system's base unit.
  std::int32_t GetValue() { return G::Internal(*measurement_, this->GetText()); }
  // A value outside the checked range leaves the field empty.
  void SetValue(std::int32_t value) {
    const bool checksMin = CheckRange == G::CheckRange::chkMin || CheckRange == G::CheckRange::chkMinMax;
    const bool checksMax = CheckRange == G::CheckRange::chkMax || CheckRange == G::CheckRange::chkMinMax;
    const bool outside = (checksMin && value < MinValue) || (checksMax && value > MaxValue);
    this->SetText(outside ? std::string() : G::Length(*measurement_, value));
  }

 private:
  typename G::Measurement* measurement_;
};

// The fields of an input form: one handler per field, all of the form's input
// type. Handler is the generation's handler base; Kinds are its handlers in
// the order of the input types (text, number, masked, measurement).
template <class Handler, class... Kinds>
class TInputFieldsOf {
 public:
  using G = typename Handler::Traits;
  TInputFieldsOf(TForm& form, delphi::TComponent* owner, const TInputNames& names)
      : owner_(owner), view_(form, names) {
    CreateInputs(0, 1);
  }
  TInputView& View() { return view_; }
  const TInputView& View() const { return view_; }
  std::uint8_t InputType() const { return inputType_; }
  void SetInputType(std::uint8_t type) { CreateInputs(type, Count()); }
  std::uint8_t Options() const { return view_.Options; }
  void SetOptions(std::uint8_t options) {
    view_.Options = options;
    view_.Layout();
  }
  int Count() const { return int(handlers_.size()); }
  void SetCount(int count) { CreateInputs(inputType_, count < 1 ? 1 : count); }
  Handler* At(int index) const { return handlers_.at(index); }
  std::string Prompt(int index) const {
    QLabel* label = view_.Label(index);
    return label ? FromQt(label->text()) : std::string();
  }
  void SetPrompt(int index, const std::string& text) {
    if (QLabel* label = view_.Label(index)) label->setText(ToQt(text));
  }
  // Out-of-range indexes do nothing.
  std::string Value(int index) const { return InRange(index) ? handlers_[index]->GetText() : std::string(); }
  void SetValue(int index, const std::string& text) {
    if (InRange(index)) handlers_[index]->SetText(text);
  }
  // Each field in order; the first failure keeps the focus and shows its
  // message in showError (none for a silent abort).
  bool Validate(const std::function<void(const std::string&)>& showError) {
    return view_.ValidateFields([this](int i) { handlers_[i]->Validate(); }, showError);
  }

 private:
  bool InRange(int index) const { return index >= 0 && index < Count(); }
  void CreateInputs(std::uint8_t type, int count) {
    static Handler* (*const makers[])(delphi::TComponent*) = {
        [](delphi::TComponent* owner) -> Handler* { return delphi::New<Kinds>(owner); }...};
    if (type >= sizeof...(Kinds)) G::InputError("CreateInputs(): Unsupported input type!");
    view_.SetFields({});
    for (Handler* h : handlers_) delphi::Free(h);
    handlers_.clear();
    inputType_ = type;
    std::vector<QWidget*> controls;
    for (int i = 0; i < count; ++i) {
      Handler* h = makers[type](owner_);
      h->Make(view_.Panel());
      handlers_.push_back(h);
      controls.push_back(h->Control());
    }
    view_.SetFields(controls);
  }

  delphi::TComponent* owner_;
  TInputView view_;
  std::uint8_t inputType_ = 0;
  std::vector<Handler*> handlers_;  // owned as components
};

// The caller's typed access to one field; Interface is the generation's IInputEdit.
template <class Handler, class Interface>
class TAbstractInputEditOf : public Handler::Traits::InterfacedComponent, public virtual Interface {
 public:
  using Inherited = typename Handler::Traits::InterfacedComponent;
  using FieldHandler = Handler;
  using EditInterface = Interface;
  explicit TAbstractInputEditOf(Handler* handler) : Inherited(nullptr), handler_(handler) {}
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Inherited::FindInterface(iid);
  }
  std::string GetText() override { return handler_ ? handler_->GetText() : std::string(); }
  void SetText(const std::string& text) override {
    if (handler_) handler_->SetText(text);
  }
  // The dialog lets go of its fields: a reference a caller kept does nothing more.
  void Detach() { handler_ = nullptr; }

 protected:
  // Lives as long as the dialog or a caller holds it.
  bool IsRefCounted() const override { return true; }
  Handler* handler_;
};

// An input edit of one kind: Base is the generation's abstract input edit.
template <class Base, class Interface>
class TInputEditKindOf : public Base, public virtual Interface {
 public:
  using Base::Base;
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Base::FindInterface(iid);
  }
};

template <class Base, class Interface, class NumberHandler>
class TNumberInputEditOf : public TInputEditKindOf<Base, Interface> {
  using G = typename NumberHandler::Traits;
  using Check = typename G::CheckRange;
  using Value = typename G::EditValue;

 public:
  using TInputEditKindOf<Base, Interface>::TInputEditKindOf;
  Check GetCheckRange() override { return h() ? Check(int(e().GetCheckRange())) : Check::chkNone; }
  void SetCheckRange(Check check) override {
    if (h()) e().SetCheckRange(CheckRange(int(check)));
  }
  Value GetValueType() override { return h() ? Value(int(e().ValueType())) : Value::edvInteger; }
  void SetValueType(Value type) override {
    if (h()) e().SetValueType(TEditValue(int(type)));
  }
  double GetMinValue() override { return h() ? e().MinValue() : 0; }
  void SetMinValue(double value) override {
    if (h()) e().SetMinValue(value);
  }
  double GetMaxValue() override { return h() ? e().MaxValue() : 0; }
  void SetMaxValue(double value) override {
    if (h()) e().SetMaxValue(value);
  }
  double GetIncrement() override { return h() ? e().Increment() : 0; }
  void SetIncrement(double value) override {
    if (h()) e().SetIncrement(value);
  }
  int GetDecimals() override { return h() ? e().Decimals() : 0; }
  void SetDecimals(int decimals) override {
    if (h()) e().SetDecimals(decimals);
  }
  std::string GetRangeHint() override { return h() ? h()->RangeHint() : std::string(); }
  double GetValue() override { return h() ? e().Value() : 0; }
  void SetValue(double value) override {
    if (h()) e().SetValue(value);
  }

 private:
  NumberHandler* h() const { return static_cast<NumberHandler*>(this->handler_); }
  KuNumberEdit& e() const { return h()->Edit(); }
};

template <class Base, class Interface, class MaskHandler>
class TMaskInputEditOf : public TInputEditKindOf<Base, Interface> {
 public:
  using TInputEditKindOf<Base, Interface>::TInputEditKindOf;
  std::uint8_t GetMaskKind() override { return h() ? h()->MaskKind() : 0; }
  void SetMaskKind(std::uint8_t kind) override {
    if (h()) h()->SetMaskKind(kind);
  }
  std::string GetEditMask() override { return h() ? h()->Edit().EditMask() : std::string(); }
  void SetEditMask(const std::string& mask) override {
    if (h()) h()->Edit().SetEditMask(mask);
  }

 private:
  MaskHandler* h() const { return static_cast<MaskHandler*>(this->handler_); }
};

template <class Base, class Interface, class MetricHandler>
class TMetricInputEditOf : public TInputEditKindOf<Base, Interface> {
  using G = typename MetricHandler::Traits;
  using Check = typename G::CheckRange;

 public:
  using TInputEditKindOf<Base, Interface>::TInputEditKindOf;
  int GetMeasurement() override { return h() ? G::GetUnit(h()->Measurement()) : 0; }
  void SetMeasurement(int measurement) override {
    if (h()) G::SetUnit(h()->Measurement(), measurement);
  }
  Check GetCheckRange() override { return h() ? h()->CheckRange : Check::chkNone; }
  void SetCheckRange(Check check) override {
    if (h()) h()->CheckRange = check;
  }
  std::int32_t GetMinValue() override { return h() ? h()->MinValue : 0; }
  void SetMinValue(std::int32_t value) override {
    if (h()) h()->MinValue = value;
  }
  std::int32_t GetMaxValue() override { return h() ? h()->MaxValue : 0; }
  void SetMaxValue(std::int32_t value) override {
    if (h()) h()->MaxValue = value;
  }
  std::string GetRangeHint() override { return h() ? h()->RangeHint() : std::string(); }
  std::int32_t GetValue() override { return h() ? h()->GetValue() : 0; }
  void SetValue(std::int32_t value) override {
    if (h()) h()->SetValue(value);
  }

 private:
  MetricHandler* h() const { return static_cast<MetricHandler*>(this->handler_); }
};

// The input dialog object: the interface's calls forwarded to its form's
// fields, with one input edit per field. Dialog is the generation's
// dialog-object base; Form offers Fields() and Execute(); Edit is the
// abstract input edit and Kinds the edits in the order of the input types.
template <class Dialog, class Interface, class Form, class Edit, class... Kinds>
class TInputDialogOf : public Dialog, public virtual Interface {
  using G = typename Edit::FieldHandler::Traits;

 public:
  explicit TInputDialogOf(delphi::TComponent* owner) : Dialog(owner), form_(delphi::New<Form>(this)) {
    CreateEdits();
  }
  ~TInputDialogOf() override { FreeEdits(); }
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Dialog::FindInterface(iid);
  }

  std::uint8_t GetInputType() override { return form_->Fields().InputType(); }
  void SetInputType(std::uint8_t type) override {
    if (type >= sizeof...(Kinds)) G::InputError("CreateEdits(): Unsupported input type!");
    FreeEdits();
    form_->Fields().SetInputType(type);
    CreateEdits();
  }
  std::uint8_t GetOptions() override { return form_->Fields().Options(); }
  void SetOptions(std::uint8_t options) override { form_->Fields().SetOptions(options); }
  int GetCount() override { return form_->Fields().Count(); }
  void SetCount(int count) override {
    FreeEdits();
    form_->Fields().SetCount(count);
    CreateEdits();
  }
  std::string GetPrompt(int index) override { return form_->Fields().Prompt(index); }
  void SetPrompt(int index, const std::string& text) override { form_->Fields().SetPrompt(index, text); }
  delphi::IPtr<typename Edit::EditInterface> GetInputEdit(int index) override {
    if (index < 0 || index >= int(edits_.size()))
      G::InputError(delphi::Format("Input edit index out of range (%d)", index));
    return delphi::IPtr<typename Edit::EditInterface>(static_cast<typename Edit::EditInterface*>(edits_[index].Get()));
  }
  std::string GetValue(int index) override { return form_->Fields().Value(index); }
  void SetValue(int index, const std::string& text) override { form_->Fields().SetValue(index, text); }
  bool Execute() override { return form_->Execute(); }

 protected:
  Form* form_;  // owned as a component

 private:
  using Handler = typename Edit::FieldHandler;
  void CreateEdits() {
    static Edit* (*const makers[])(Handler*) = {[](Handler* h) -> Edit* { return delphi::New<Kinds>(h); }...};
    const std::uint8_t type = form_->Fields().InputType();
    if (type >= sizeof...(Kinds)) G::InputError("CreateEdits(): Unsupported input type!");
    for (int i = 0; i < form_->Fields().Count(); ++i) edits_.emplace_back(makers[type](form_->Fields().At(i)));
  }
  void FreeEdits() {
    for (auto& edit : edits_) edit->Detach();
    edits_.clear();
  }

  std::vector<delphi::IPtr<Edit>> edits_;
};

}  // namespace vcl
