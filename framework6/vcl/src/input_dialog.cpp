/*
 * An input form and the parse helper behind its fields. OK, or Enter when the buttons are hidden,
 * validates the fields, shows validation messages, and closes the form only when validation
 * passes.
 */
#include "framework6/vcl/input_dialog.h"

#include "framework6/rtl/exceptions.h"
#include "vcl/controls.h"

namespace fw6 {

void CInputTraits::InputError(const std::string& text) { throw CInputException(text); }

// The number is checked before: a failure here is a value beyond 32 bits.
std::optional<std::int32_t> CInputTraits::ParseLength(const CMeasurementSystem& m, const std::string& text) {
  try {
    return m.Parse(text);
  } catch (const CConvertException&) {
    // Text that is not a number rethrows the conversion error; a number that failed to convert
    // gives nullopt.
    if (!CMeasurementSystem::IsNumber(text)) throw;
    return std::nullopt;
  }
}

TInputForm::TInputForm(TComponent* owner)
    : CDialog(owner, "TInputForm", "Input"), fields_(*this, this, {"P_Input", "P_Buttons", "BB_Ok", "BB_Cancel"}) {
  findChild<vcl::TButton*>("BB_Ok")->SetClickHandler([this] { BB_OkClick(); });
}

void TInputForm::BB_OkClick() {
  // Cleared first, so a failed validation leaves the form open.
  SetModalResult(vcl::mrNone);
  if (fields_.Validate([](const std::string& message) { CDialogs::ShowMessage(message); }))
    SetModalResult(vcl::mrOk);
}

void TInputForm::KeyDown(int key) {
  // Key 13 is Enter.
  if (key == 13 && !fields_.View().ButtonsShown()) return BB_OkClick();
  CDialog::KeyDown(key);
}

}  // namespace fw6
