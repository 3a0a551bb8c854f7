#include "framework7/vcl/input_dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "delphi/format.h"
#include "delphi/format_settings.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/exceptions.h"
#include "vcl/engines/edit_mask.h"
#include "vcl/engines/number_rules.h"
#include "vcl/text.h"

namespace fw7 {
namespace {

constexpr std::int32_t kNoMinimum = -2147483647, kNoMaximum = 2147483647;

vcl::CheckRange ToVcl(TCheckRange check) { return vcl::CheckRange(int(check)); }
TCheckRange FromVcl(vcl::CheckRange check) { return TCheckRange(int(check)); }

// The range hint of a field: absent limits are the two extreme values.
template <class F>
std::string Hint(TCheckRange check, double min, double max, F format) {
  const std::string minText = format(min), maxText = format(max);
  return vcl::RangeHint(ToVcl(check), min == kNoMinimum ? nullptr : &minText, max == kNoMaximum ? nullptr : &maxText);
}

}  // namespace

// Handlers

CInputHandler::~CInputHandler() { delete control_; }

std::string CInputHandler::GetText() {
  auto* edit = dynamic_cast<QLineEdit*>(control_);
  return edit ? Trim(vcl::FromQt(edit->text())) : std::string();
}

void CInputHandler::SetText(const std::string& text) {
  if (auto* edit = dynamic_cast<QLineEdit*>(control_)) edit->setText(vcl::ToQt(text));
}

QWidget* CAlphaInputHandler::CreateControl(QWidget* parent) { return new QLineEdit(parent); }

QWidget* CNumberInputHandler::CreateControl(QWidget* parent) { return new vcl::KuNumberEdit(parent); }

// The edit has shown its own message already.
void CNumberInputHandler::Validate() {
  if (!Edit().IsValueValid()) Abort();
}

std::string CNumberInputHandler::RangeHint() const {
  return Hint(FromVcl(Edit().GetCheckRange()), Edit().MinValue(), Edit().MaxValue(),
              [](double v) { return Format("%g", v); });
}

QWidget* CMaskInputHandler::CreateControl(QWidget* parent) {
  auto* edit = new vcl::KuMaskEdit(parent);
  mask_.SetEdit(edit);
  return edit;
}

std::string CMaskInputHandler::GetText() { return Trim(mask_.GetText()); }

void CMaskInputHandler::SetText(const std::string& text) { mask_.SetText(text); }

void CMaskInputHandler::SetMaskKind(std::uint8_t kind) {
  maskKind_ = kind;
  const std::string mask = vcl::MaskOfKind(kind, FormatSettings());
  if (!mask.empty()) Edit().SetEditMask(mask);
}

void CMaskInputHandler::Validate() {
  Edit().ValidateEdit();
  try {
    vcl::CheckMaskKind(maskKind_, Edit().MaskedText(), FormatSettings());
  } catch (const vcl::EMaskRangeError& e) {
    throw CInputException(e.Message());
  }
}

CMetricInputHandler::CMetricInputHandler(TComponent* owner)
    : CInputHandler(owner), measurement_(New<CMeasurementSystem>()) {}

CMetricInputHandler::~CMetricInputHandler() { Free(measurement_); }

QWidget* CMetricInputHandler::CreateControl(QWidget* parent) { return new QLineEdit(parent); }

std::string CMetricInputHandler::RangeHint() const {
  return Hint(CheckRange, MinValue, MaxValue, [this](double v) { return measurement_->FormatValue(std::int32_t(v)); });
}

void CMetricInputHandler::Validate() {
  const std::string text = GetText();
  if (!CMeasurementSystem::IsNumber(CMeasurementSystem::ExtractNumber(text)))
    throw CInputException(Format("Invalid value: '%s'", text));
  const double x = CMeasurementSystem::ParseValue(text);  // "Invalid number: '%s'"
  const std::string minText = measurement_->FormatValue(MinValue), maxText = measurement_->FormatValue(MaxValue);
  std::int32_t value;
  try {
    value = measurement_->FromUnit(x);
  } catch (const CConvertException&) {
    // Beyond what a field can hold: out of any range it could have.
    throw CInputException(Format("Value is out of range [%s..%s]", minText, maxText));
  }
  switch (CheckRange) {
    case TCheckRange::chkMin:
      if (value < MinValue) throw CInputException(Format("'%s' must be greater than or equal '%s'", "Value", minText));
      break;
    case TCheckRange::chkMax:
      if (value > MaxValue) throw CInputException(Format("'%s' must be less than or equal '%s'", "Value", maxText));
      break;
    case TCheckRange::chkMinMax:
      if (value < MinValue || value > MaxValue)
        throw CInputException(Format("Value is out of range [%s..%s]", minText, maxText));
      break;
    default: break;
  }
}

std::int32_t CMetricInputHandler::GetValue() { return measurement_->ParseToInternal(GetText()); }

void CMetricInputHandler::SetValue(std::int32_t value) {
  const bool tooLow = (CheckRange == TCheckRange::chkMin || CheckRange == TCheckRange::chkMinMax) && value < MinValue;
  const bool tooHigh = (CheckRange == TCheckRange::chkMax || CheckRange == TCheckRange::chkMinMax) && value > MaxValue;
  SetText(tooLow || tooHigh ? std::string() : measurement_->FormatValue(value));
}

// TInputForm

TInputForm::TInputForm(TComponent* owner)
    : CDialog(owner, "TInputForm", "Input"), view_(*this, {"pnlInput", "pnlButtons", "btnOK", "btnCancel"}) {
  CreateInputs(0, 1);
}

void TInputForm::CreateInputs(std::uint8_t type, int count) {
  if (type > 3) throw CInputException("CreateInputs(): Unsupported input type!");
  std::vector<std::string> prompts;
  view_.SetFields({});
  for (CInputHandler* h : handlers_) Free(h);
  handlers_.clear();
  inputType_ = type;
  std::vector<QWidget*> controls;
  for (int i = 0; i < count; ++i) {
    CInputHandler* h = type == 0   ? static_cast<CInputHandler*>(New<CAlphaInputHandler>(this))
                       : type == 1 ? static_cast<CInputHandler*>(New<CNumberInputHandler>(this))
                       : type == 2 ? static_cast<CInputHandler*>(New<CMaskInputHandler>(this))
                                   : static_cast<CInputHandler*>(New<CMetricInputHandler>(this));
    h->Make(view_.Panel());
    handlers_.push_back(h);
    controls.push_back(h->Control());
  }
  view_.SetFields(controls);
}

void TInputForm::SetInputType(std::uint8_t type) { CreateInputs(type, Count()); }

void TInputForm::SetCount(int count) { CreateInputs(inputType_, count < 1 ? 1 : count); }

void TInputForm::SetOptions(std::uint8_t options) {
  view_.Options = options;
  view_.Layout();
}

std::string TInputForm::Prompt(int index) const {
  QLabel* label = view_.Label(index);
  return label ? vcl::FromQt(label->text()) : std::string();
}

void TInputForm::SetPrompt(int index, const std::string& text) {
  if (QLabel* label = view_.Label(index)) label->setText(vcl::ToQt(text));
}

std::string TInputForm::Value(int index) const {
  return index >= 0 && index < Count() ? handlers_[index]->GetText() : std::string();
}

void TInputForm::SetValue(int index, const std::string& text) {
  if (index >= 0 && index < Count()) handlers_[index]->SetText(text);
}

bool TInputForm::QueryAccept() {
  if (!CDialog::QueryAccept()) return false;
  return view_.ValidateFields([this](int i) { handlers_[i]->Validate(); },
                              [](const std::string& message) { CMessageBox::Error(message); });
}

void TInputForm::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !view_.ButtonsShown()) {
    Accept();
    return;
  }
  CDialog::keyPressEvent(event);
}

// Input edits

namespace {

class CAlphaInputEdit : public CAbstractInputEdit, public virtual IAlphaInputEdit {
 public:
  using CAbstractInputEdit::CAbstractInputEdit;
  void* FindInterface(const TGUID& iid) override {
    if (iid == IAlphaInputEdit::IID) return static_cast<IAlphaInputEdit*>(this);
    return CAbstractInputEdit::FindInterface(iid);
  }
};

class CNumberInputEdit : public CAbstractInputEdit, public virtual INumberInputEdit {
 public:
  using CAbstractInputEdit::CAbstractInputEdit;
  void* FindInterface(const TGUID& iid) override {
    if (iid == INumberInputEdit::IID) return static_cast<INumberInputEdit*>(this);
    return CAbstractInputEdit::FindInterface(iid);
  }
  TCheckRange GetCheckRange() override { return h() ? FromVcl(e().GetCheckRange()) : TCheckRange::chkNone; }
  void SetCheckRange(TCheckRange check) override {
    if (h()) e().SetCheckRange(ToVcl(check));
  }
  TEditValue GetValueType() override { return h() ? TEditValue(int(e().ValueType())) : TEditValue::edvInteger; }
  void SetValueType(TEditValue type) override {
    if (h()) e().SetValueType(vcl::TEditValue(int(type)));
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
  CNumberInputHandler* h() const { return static_cast<CNumberInputHandler*>(handler_); }
  vcl::KuNumberEdit& e() const { return h()->Edit(); }
};

class CMaskInputEdit : public CAbstractInputEdit, public virtual IMaskInputEdit {
 public:
  using CAbstractInputEdit::CAbstractInputEdit;
  void* FindInterface(const TGUID& iid) override {
    if (iid == IMaskInputEdit::IID) return static_cast<IMaskInputEdit*>(this);
    return CAbstractInputEdit::FindInterface(iid);
  }
  std::uint8_t GetMaskKind() override { return h() ? h()->MaskKind() : 0; }
  void SetMaskKind(std::uint8_t kind) override {
    if (h()) h()->SetMaskKind(kind);
  }
  std::string GetEditMask() override { return h() ? h()->Edit().EditMask() : std::string(); }
  void SetEditMask(const std::string& mask) override {
    if (h()) h()->Edit().SetEditMask(mask);
  }

 private:
  CMaskInputHandler* h() const { return static_cast<CMaskInputHandler*>(handler_); }
};

class CMetricInputEdit : public CAbstractInputEdit, public virtual IMetricInputEdit {
 public:
  using CAbstractInputEdit::CAbstractInputEdit;
  void* FindInterface(const TGUID& iid) override {
    if (iid == IMetricInputEdit::IID) return static_cast<IMetricInputEdit*>(this);
    return CAbstractInputEdit::FindInterface(iid);
  }
  int GetMeasurement() override { return h() ? h()->Measurement().GetMeasurement() : 0; }
  void SetMeasurement(int measurement) override {
    if (h()) h()->Measurement().SetMeasurement(measurement);
  }
  TCheckRange GetCheckRange() override { return h() ? h()->CheckRange : TCheckRange::chkNone; }
  void SetCheckRange(TCheckRange check) override {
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
  CMetricInputHandler* h() const { return static_cast<CMetricInputHandler*>(handler_); }
};

}  // namespace

void* CAbstractInputEdit::FindInterface(const TGUID& iid) {
  if (iid == IInputEdit::IID) return static_cast<IInputEdit*>(this);
  return CInterfacedComponent::FindInterface(iid);
}

// CInputDialog

CInputDialog::CInputDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TInputForm>(this)) {
  CreateEdits();
}

CInputDialog::~CInputDialog() { FreeEdits(); }

void* CInputDialog::FindInterface(const TGUID& iid) {
  if (iid == IInputDialog::IID) return static_cast<IInputDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

void CInputDialog::CreateEdits() {
  const std::uint8_t type = form_->InputType();
  if (type > 3) throw CInputException("CreateEdits(): Unsupported input type!");
  for (int i = 0; i < form_->Count(); ++i) {
    CInputHandler* h = form_->Handler(i);
    CAbstractInputEdit* edit = type == 0   ? static_cast<CAbstractInputEdit*>(New<CAlphaInputEdit>(h))
                               : type == 1 ? static_cast<CAbstractInputEdit*>(New<CNumberInputEdit>(h))
                               : type == 2 ? static_cast<CAbstractInputEdit*>(New<CMaskInputEdit>(h))
                                           : static_cast<CAbstractInputEdit*>(New<CMetricInputEdit>(h));
    edits_.emplace_back(edit);
  }
}

void CInputDialog::FreeEdits() {
  for (auto& edit : edits_) edit->Detach();
  edits_.clear();
}

void CInputDialog::SetInputType(std::uint8_t type) {
  if (type > 3) throw CInputException("CreateEdits(): Unsupported input type!");
  FreeEdits();
  form_->SetInputType(type);
  CreateEdits();
}

void CInputDialog::SetCount(int count) {
  FreeEdits();
  form_->SetCount(count);
  CreateEdits();
}

IPtr<IInputEdit> CInputDialog::GetInputEdit(int index) {
  if (index < 0 || index >= int(edits_.size()))
    throw CInputException(Format("Input edit index out of range (%d)", index));
  return IPtr<IInputEdit>(static_cast<IInputEdit*>(edits_[index].Get()));
}

// Combo input

TComboInputForm::TComboInputForm(TComponent* owner)
    : CDialog(owner, "TComboInputForm", "Input"),
      view_(*this, {"lblPrompt", "cbxValues", "btnOK", "btnCancel", "pnlValue2", "lblPrompt2", "edtValue2"}) {}

}  // namespace fw7
