/*
 * Input dialogs: a field-based input form that validates before accepting, and a combo box form.
 * Input errors are thrown as CInputException, and lengths are converted through a measurement
 * system.
 */
#include "framework7/vcl/input_dialogs.h"

#include <QKeyEvent>

#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/exceptions.h"

namespace fw7 {

void CInputTraits::InputError(const std::string& text) { throw CInputException(text); }

// A bad number fails inside ParseValue itself. Only a failed unit conversion gives an empty
// result.
std::optional<std::int32_t> CInputTraits::ParseLength(const CMeasurementSystem& m, const std::string& text) {
  const double x = CMeasurementSystem::ParseValue(text);  // "Invalid number: '%s'"
  try {
    return m.FromUnit(x);
  } catch (const CConvertException&) {
    return std::nullopt;
  }
}

TInputForm::TInputForm(TComponent* owner)
    : CDialog(owner, "TInputForm", "Input"), fields_(*this, this, {"pnlInput", "pnlButtons", "btnOK", "btnCancel"}) {}

bool TInputForm::QueryAccept() {
  if (!CDialog::QueryAccept()) return false;
  // The base handler's veto is checked first. Field checks then report each problem in an error
  // box and block accepting.
  return fields_.Validate([](const std::string& message) { CMessageBox::Error(message); });
}

void TInputForm::keyPressEvent(QKeyEvent* event) {
  // Return or Enter accepts the form directly only when it shows no buttons. Otherwise the key
  // goes to the normal handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fields_.View().ButtonsShown()) {
    Accept();
    return;
  }
  CDialog::keyPressEvent(event);
}

// Combo input

TComboInputForm::TComboInputForm(TComponent* owner)
    : CDialog(owner, "TComboInputForm", "Input"),
      view_(*this, {"lblPrompt", "cbxValues", "btnOK", "btnCancel", "pnlValue2", "lblPrompt2", "edtValue2"}) {}

}  // namespace fw7
