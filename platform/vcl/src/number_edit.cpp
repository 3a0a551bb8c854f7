/*
 * A numeric QLineEdit with either a spin button or a calculator button, which pops up one shared
 * calculator form below the edit. ParseText reads the text into value_, rules_ checks the range,
 * and UpdateText writes the value back with decimals_ places. Errors show a message box and beep.
 * The key, focus and resize handlers do several jobs: they filter typed characters, step the value
 * with the arrow keys, and pass Enter to the window's default button. They also keep the focus
 * while the value is invalid and keep the button inside the right edge.
 */
#include "vcl/number_edit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "delphi/format.h"
#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "vcl/calculator_form.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/spin_button.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// The one calculator of the process, made on first use, freed with the application.
QPointer<TCalculatorForm>& Calculator() {
  // QPointer becomes null if the form is deleted elsewhere, so the next popup makes a new form.
  static QPointer<TCalculatorForm> form;
  return form;
}

void FreeCalculator() { delete Calculator().data(); }

TCalculatorForm& PopupCalculator() {
  // This static initializer runs once, on the first popup, and registers FreeCalculator with Qt's
  // post routines.
  static const bool freedAtExit = (qAddPostRoutine(FreeCalculator), true);
  (void)freedAtExit;
  if (!Calculator()) {
    Calculator() = new TCalculatorForm();
    Calculator()->SetPopupMode(true);
  }
  return *Calculator();
}

QPixmap CalculatorGlyph() {
  // Draws a 12 by 12 glyph: an outline, a bar at the top, and a 3 by 3 grid of dots.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(1, 0, 9, 11);
  p.fillRect(3, 2, 6, 2, Qt::black);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) p.fillRect(3 + col * 2, 5 + row * 2, 1, 1, Qt::black);
  return pixmap;
}

}  // namespace

KuNumberEdit::KuNumberEdit(QWidget* parent, bool tolerant) : QLineEdit(parent) {
  rules_.tolerant = tolerant;
  // SetButtonKind returns early when the kind is unchanged, so the field is first set to the other
  // kind.
  buttonKind_ = TNumberEditButtonKind::nbkCalculator;  // so the spin button below is made
  SetButtonKind(TNumberEditButtonKind::nbkSpin);
}

KuNumberEdit::~KuNumberEdit() {
  // Only a calculator attached to this edit is detached, so it keeps no pointer to a destroyed
  // edit.
  if (Calculator() && Calculator()->Edit() == this) {
    Calculator()->SetEdit(nullptr);
    Calculator()->SetOwner(nullptr);  // it outlives the window it popped up over
  }
}

void KuNumberEdit::Error(const std::string& message) {
  MessageBox(message, "Error", MessageBoxError);
  QApplication::beep();
}

bool KuNumberEdit::ValidateRange(double x) {
  if (auto message = rules_.RangeError(x)) {
    Error(*message);
    return false;
  }
  return true;
}

bool KuNumberEdit::ParseText() {
  const std::string t = FromQt(text());
  // Empty text or a lone sign reads as 0 and passes without a range check; IsValueValid checks
  // that range afterwards.
  if (t.empty() || t == "-" || t == "+") {
    value_ = 0;
    return true;
  }
  const auto number = ReadNumberText(t, delphi::FormatSettings());
  if (!number) {
    Error(InvalidNumberMessage(t));
    value_ = 0;
    return false;
  }
  if (!ValidateRange(*number)) {
    value_ = 0;
    return false;
  }
  value_ = *number;
  return true;
}

bool KuNumberEdit::IsValueValid() { return ParseText() && ValidateRange(value_); }

void KuNumberEdit::UpdateText() { setText(ToQt(FormatNumber(value_, decimals_, delphi::FormatSettings()))); }

double KuNumberEdit::Value() {
  // Error has already shown the message; EAbort then ends the caller's work quietly while the edit
  // has the focus.
  if (!ParseText()) {
    setFocus();
    throw delphi::EAbort("");
  }
  return value_;
}

void KuNumberEdit::SetValue(double value) {
  // The value is clamped first. If the range still rejects it, neither the value nor the text
  // changes.
  value = rules_.Clamp(value);
  if (ValidateRange(value)) {
    value_ = value;
    UpdateText();
  }
}

void KuNumberEdit::BringIntoRange() { SetValue(value_); }

void KuNumberEdit::SetMinValue(double value) {
  // A minimum above the maximum is refused. Either way, the current value is then brought into the
  // range.
  if (rules_.Above(value, rules_.max))
    Error(delphi::Format("'%s' must be less than '%s'", std::string("Min value"), std::string("Max value")));
  else
    rules_.min = value;
  BringIntoRange();
}

void KuNumberEdit::SetMaxValue(double value) {
  if (rules_.Below(value, rules_.min))
    Error(delphi::Format("'%s' must be greater than '%s'", std::string("Max value"), std::string("Min value")));
  else
    rules_.max = value;
  BringIntoRange();
}

void KuNumberEdit::SetCheckRange(CheckRange check) {
  rules_.check = check;
  BringIntoRange();
}

void KuNumberEdit::SetValueType(TEditValue type) {
  valueType_ = type;
  // An integer type forces 0 decimals. A float type takes 2 decimals only when the count was 0, so
  // a chosen count is kept.
  if (type == TEditValue::edvInteger || decimals_ == 0) decimals_ = type == TEditValue::edvInteger ? 0 : 2;
}

// Decimals apply only to floats; integers always get 0.
void KuNumberEdit::SetDecimals(int decimals) { decimals_ = valueType_ == TEditValue::edvFloat ? decimals : 0; }

void KuNumberEdit::SetIncrement(double increment) {
  // For example, 2.5 becomes 2 and 3.5 becomes 4.
  increment_ = valueType_ == TEditValue::edvInteger ? std::nearbyint(increment) : increment;  // halves to even
}

// True when the value is neither below nor above the limit as rules_ compares them.
bool KuNumberEdit::AtLimit(double limit) const { return !rules_.Below(value_, limit) && !rules_.Above(value_, limit); }

void KuNumberEdit::StepUp() {
  // At the checked maximum the edit beeps instead of stepping. Otherwise the typed text is parsed
  // first, so the step starts from what is shown.
  if (isReadOnly() || (rules_.ChecksMax() && AtLimit(rules_.max))) {
    QApplication::beep();
    return;
  }
  if (ParseText()) SetValue(value_ + increment_);
}

void KuNumberEdit::StepDown() {
  if (isReadOnly() || (rules_.ChecksMin() && AtLimit(rules_.min))) {
    QApplication::beep();
    return;
  }
  if (ParseText()) SetValue(value_ - increment_);
}

void KuNumberEdit::SetShowButton(bool show) {
  showButton_ = show;
  if (button_) button_->setVisible(show);
  PlaceButton();
}

void KuNumberEdit::SetButtonKind(TNumberEditButtonKind kind) {
  if (kind == buttonKind_) return;
  buttonKind_ = kind;
  // The old button is deleted before its replacement is made.
  delete button_;
  if (kind == TNumberEditButtonKind::nbkSpin) {
    auto* spin = new CSpinButton(this);
    spin->OnUpClick = [this](CSpinButton*) { StepUp(); };
    spin->OnDownClick = [this](CSpinButton*) { StepDown(); };
    spin->SetFocusControl(this);
    button_ = spin;
  } else {
    auto* calc = new QToolButton(this);
    calc->setIcon(CalculatorGlyph());
    calc->setFocusPolicy(Qt::NoFocus);
    connect(calc, &QToolButton::clicked, this, [this] { Guard([this] { ShowCalculator(); }); });
    button_ = calc;
  }
  button_->setObjectName("Button");
  button_->setCursor(Qt::ArrowCursor);
  button_->setVisible(showButton_);
  PlaceButton();
}

void KuNumberEdit::PlaceButton() {
  // The text never runs under the button.
  setTextMargins(0, 0, showButton_ ? kButtonWidth + 2 : 0, 0);
  if (!button_) return;
  // The button is at most kButtonHeight high and 2 pixels shorter than the edit. It is centred
  // vertically and sits 1 pixel in from the right edge.
  const int h = std::min(height() - 2, kButtonHeight);
  button_->setGeometry(width() - kButtonWidth - 1, (height() - h) / 2, kButtonWidth, h);
}

int KuNumberEdit::MinimumHeight() const {
  constexpr int kBorderHeight = 1;  // a window border, one pixel high
  const int own = QFontMetrics(font()).height();
  const int system = QFontMetrics(QApplication::font()).height();
  // With an own and a system font height of 16 each, this gives 16 + 4 + 4 + 2 = 26.
  return own + std::min(system, own) / 4 + 4 * kBorderHeight + 2;
}

void KuNumberEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (height() < MinimumHeight()) {
    resize(width(), MinimumHeight());  // comes back here at the new height
    return;
  }
  PlaceButton();
}

void KuNumberEdit::ShowCalculator() {
  TCalculatorForm& calc = PopupCalculator();
  // The text is saved because Clear overwrites it.
  const QString previous = text();
  calc.SetEdit(this);
  // Over a modal dialog only the dialog's own windows take clicks and keys.
  calc.SetOwner(window());
  calc.move(mapToGlobal(QPoint(0, height())));
  calc.Clear();  // writes "0" into the edit
  setText(previous);
  calc.show();
  calc.raise();
  calc.activateWindow();
}

bool KuNumberEdit::AcceptsCharacter(QChar c) const {
  // Digits, signs and backspace are always accepted. E and the locale's decimal separator are
  // accepted only for floats.
  if (c.isDigit() || c == '+' || c == '-' || c == '\b') return true;
  return valueType_ == TEditValue::edvFloat &&
         (c == 'E' || c == 'e' || c == QLatin1Char(delphi::FormatSettings().DecimalSeparator));
}

void KuNumberEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Alt+Down clicks the calculator button; with a spin button it does nothing.
  if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
    if (auto* calc = dynamic_cast<QToolButton*>(button_)) calc->click();
    return;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    Guard([&] { key == Qt::Key_Up ? StepUp() : StepDown(); });
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter first needs the text to parse, then the range check. Only then does each visible,
    // enabled default push button get the focus and a posted Return key. If parsing fails, the
    // edit beeps.
    bool parsed = false;
    Guard([&] { parsed = ParseText(); });
    if (!parsed) {
      QApplication::beep();
      return;
    }
    bool valid = false;
    Guard([&] { valid = IsValueValid(); });
    if (valid) {
      for (QPushButton* b : window()->findChildren<QPushButton*>())
        if (b->isDefault() && b->isEnabled() && b->isVisible()) {
          b->setFocus();
          QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        }
    }
    return;
  }
  const QString typed = event->text();
  // Printable characters that are not accepted are dropped with a beep. Control keys and Ctrl or
  // Alt shortcuts still pass.
  if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      !AcceptsCharacter(typed.at(0))) {
    setFocus();
    QApplication::beep();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void KuNumberEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) return;
  // Qt selects the text of every edit entered so; this one only when asked.
  if (AutoSelect)
    selectAll();
  else
    deselect();
}

void KuNumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A box or another window taking the focus is not leaving the edit.
  if (checkingExit_ || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  checkingExit_ = true;
  bool stays = false;
  Guard([&] {
    // The edit keeps the focus while the value is invalid or out of range. When the focus can
    // leave, the text is rewritten in the standard format.
    stays = !IsValueValid() || (text().isEmpty() && !ValidateRange(value_));
    if (!stays) UpdateText();
  });
  if (stays) setFocus(Qt::OtherFocusReason);  // at once, so whoever took the focus sees it refused
  checkingExit_ = false;
}

}  // namespace vcl
