/*
 * Implements a calculator window whose button clicks and keystrokes all go through engine_. Its
 * display is either its own read-only line edit or an external QLineEdit set with SetEdit; with an
 * external edit the own display panel hides and the form shrinks to the buttons. Each operation
 * runs through Step, which loads the display text into engine_, runs the operation and writes
 * engine_'s display back. While the form is shown, the display's caret is hidden by giving it a
 * proxy style with zero cursor width, and it is restored on hide, on a switch of display and on
 * destruction. In popup mode the window is a frameless tool window that closes after "=" and hides
 * when it loses activation.
 */
#include "vcl/calculator_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "delphi/format_settings.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// Each grid column is at least kButtonSize wide, and every button is kButtonSize - 6 = 24 pixels
// high.
constexpr int kButtonSize = 30;

// The style of a display whose caret is hidden: the application's, drawing
// text cursors no wide.
class TNoCaretStyle : public QProxyStyle {
 public:
  // Only the text cursor width changes; every other metric comes from the base style.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

TCalculatorForm::TCalculatorForm()
    : TForm("TCalculatorForm", "Calculator"), engine_(delphi::FormatSettings().DecimalSeparator) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  displayPanel_ = new QWidget(this);
  displayPanel_->setObjectName("P_Display");
  auto* displayLayout = new QVBoxLayout(displayPanel_);
  displayLayout->setContentsMargins(0, 0, 0, 0);
  ownDisplay_ = new QLineEdit(displayPanel_);
  ownDisplay_->setObjectName("E_Display");
  ownDisplay_->setAlignment(Qt::AlignRight);
  ownDisplay_->setReadOnly(true);
  ownDisplay_->setFocusPolicy(Qt::NoFocus);  // keys go to the form
  displayLayout->addWidget(ownDisplay_);
  layout->addWidget(displayPanel_);

  // "=" is the action A_Enter, which SB_Enter shows and the Enter key clicks.
  enterAction_ = new TAction(this, "A_Enter", "=");
  enterAction_->SetExecuteHandler([this] { Equals(); });
  // noCaret_ is parented to the form so it is deleted with it; it is only ever set on the one
  // display whose caret is hidden.
  noCaret_ = new TNoCaretStyle;
  noCaret_->setParent(this);

  buttonPanel_ = new QWidget(this);
  buttonPanel_->setObjectName("P_Buttons");
  auto* grid = new QGridLayout(buttonPanel_);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  // Back spans two columns and Clear three, so the top row lines up with the five-column grid
  // below.
  AddButton(buttonPanel_, "SB_Back", "Back", 0, 0, 2);
  AddButton(buttonPanel_, "SB_Clear", "Clear", 0, 2, 3);
  const char* const rows[4][5] = {{"7", "8", "9", "/", "^"},
                                  {"4", "5", "6", "*", "%"},
                                  {"1", "2", "3", "-", "1/x"},
                                  {"0", "+/-", ".", "+", "="}};
  const char* const names[4][5] = {{"SB_7", "SB_8", "SB_9", "SB_Div", "SB_Pow"},
                                   {"SB_4", "SB_5", "SB_6", "SB_Mul", "SB_Percent"},
                                   {"SB_1", "SB_2", "SB_3", "SB_Sub", "SB_Inv"},
                                   {"SB_0", "SB_Sign", "SB_Comma", "SB_Add", "SB_Enter"}};
  // Grid rows 1 to 4 pair captions with names by index; each caption becomes the buttons_ key that
  // ButtonOf and Clicked use.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) AddButton(buttonPanel_, names[r][c], rows[r][c], r + 1, c);
  layout->addWidget(buttonPanel_);
  adjustSize();
  // designHeight_ is taken while the own display is visible; SetEdit(nullptr) restores it.
  designHeight_ = height();
  // Also clears the engine, so the own display starts with the engine's cleared text.
  SetEdit(nullptr);
}

QToolButton* TCalculatorForm::AddButton(QWidget* panel, const char* name, const std::string& caption, int row,
                                        int column, int span) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(ToQt(caption));
  b->setFocusPolicy(Qt::NoFocus);
  // The minimum width covers the 2-pixel spacing between spanned columns: a span of 3 gives 30 * 3
  // + 2 * 2 = 94.
  b->setMinimumSize(kButtonSize * span + 2 * (span - 1), kButtonSize - 6);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  static_cast<QGridLayout*>(panel->layout())->addWidget(b, row, column, 1, span);
  // The "=" button triggers enterAction_, so it reaches Equals through the action and never goes
  // through Clicked.
  if (b->objectName() == "SB_Enter")
    b->setDefaultAction(enterAction_);
  else
    connect(b, &QToolButton::clicked, this, [this, caption] { Guard([&] { Clicked(caption); }); });
  // Captions must be unique; a repeated caption replaces the earlier button in buttons_.
  buttons_[caption] = b;
  return b;
}

QToolButton* TCalculatorForm::ButtonOf(const std::string& caption) const {
  auto it = buttons_.find(caption);
  return it == buttons_.end() ? nullptr : it->second;
}

QLineEdit* TCalculatorForm::Display() const { return edit_ ? edit_.data() : ownDisplay_; }

template <class F>
void TCalculatorForm::Step(F step) {
  // The text is read back before every step, so any change made to an external edit between steps
  // is taken into account.
  engine_.SetDisplay(FromQt(Display()->text()));
  step();
  Display()->setText(ToQt(engine_.Display()));
}

TCalculatorForm::~TCalculatorForm() { ShowCaret(); }

void TCalculatorForm::HideCaret() {
  QLineEdit* display = Display();
  // Nothing changes if this display's caret is already hidden; otherwise a caret hidden on another
  // display is restored first.
  if (caretHidden_ == display) return;
  ShowCaret();
  caretHidden_ = display;
  // The previous style is remembered only if one was set on the widget itself; otherwise nullptr
  // is restored.
  styleBeforeHidden_ = display->testAttribute(Qt::WA_SetStyle) ? display->style() : nullptr;
  display->setStyle(noCaret_);
}

void TCalculatorForm::ShowCaret() {
  if (caretHidden_) caretHidden_->setStyle(styleBeforeHidden_);
  caretHidden_ = nullptr;
}

void TCalculatorForm::SetEdit(QLineEdit* edit) {
  // Setting the same external edit again does nothing, while SetEdit(nullptr) always resets the
  // layout and clears.
  if (edit && edit == edit_) return;
  ShowCaret();
  edit_ = edit;
  // The caret moves to the new display only while the form is visible; otherwise showEvent hides
  // it later.
  if (isVisible()) HideCaret();
  displayPanel_->setVisible(!edit);
  if (edit) {
    adjustSize();
    const QToolButton* enter = ButtonOf("=");
    // With an external edit, the height ends 4 pixels below the bottom of "=", which sits in the
    // last row.
    resize(width(), enter->mapTo(this, QPoint(0, enter->height())).y() + 4);
  } else {
    resize(width(), designHeight_);
  }
  // Clearing writes the engine's cleared display into the new display, replacing any text in an
  // external edit.
  Clear();
}

namespace {
Qt::WindowFlags FlagsOf(bool popup) {
  return popup ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint : Qt::Dialog;
}
}  // namespace

void TCalculatorForm::SetPopupMode(bool popup) {
  popup_ = popup;
  setWindowFlags(FlagsOf(popup));
}

void TCalculatorForm::SetOwner(QWidget* owner) {
  // setParent is given the flags for the current mode again, so reparenting keeps popup or dialog
  // behaviour.
  if (parentWidget() != owner) setParent(owner, FlagsOf(popup_));
}

void TCalculatorForm::Clear() {
  Step([&] { engine_.Clear(); });
}

void TCalculatorForm::Clicked(const std::string& caption) {
  // Back, Clear, +/-, '.' and single digits have their own engine calls; every other caption, such
  // as "/", "^", "%" or "1/x", goes to engine_.Operator.
  if (caption == "Back") return Step([&] { engine_.Back(); });
  if (caption == "Clear") return Clear();
  if (caption == "+/-") return Step([&] { engine_.Sign(); });
  if (caption == ".") return Step([&] { engine_.Comma(); });
  if (caption.size() == 1 && caption[0] >= '0' && caption[0] <= '9') return Step([&] { engine_.Digit(caption[0]); });
  Step([&] { engine_.Operator(caption); });
}

void TCalculatorForm::Equals() {
  Step([&] { engine_.Equals(); });
  // In popup mode the window closes as soon as a result is produced.
  if (popup_) close();
}

void TCalculatorForm::keyPressEvent(QKeyEvent* event) {
  const QString t = event->text();
  QToolButton* target = nullptr;
  switch (event->key()) {
    case Qt::Key_Backspace: target = ButtonOf("Back"); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: target = ButtonOf("="); break;
    case Qt::Key_Escape: close(); return;
    default:
      if (t.size() == 1) {
        // Typing the locale separator presses the '.' button; the operator, digit and '='
        // characters press the button with the same caption.
        const char c = t.at(0).toLatin1();
        if (c == engine_.Separator()) target = ButtonOf(".");
        else if (std::string("%*+-/0123456789=^").find(c) != std::string::npos && c != '\0')
          target = ButtonOf(std::string(1, c));
      }
  }
  if (target) {
    // Keys click the buttons, so the keyboard takes the same path as the mouse, including "="
    // through enterAction_.
    target->click();
    return;
  }
  TForm::keyPressEvent(event);
}

void TCalculatorForm::showEvent(QShowEvent* event) {
  buttonPanel_->setStyleSheet(popup_ ? "#P_Buttons { border: 1px outset palette(mid); }" : "");
  if (popup_) {
    const QToolButton* enter = ButtonOf("=");
    // The popup width is fitted to the right edge of "=", the last column, plus 4 pixels.
    resize(enter->mapTo(this, QPoint(enter->width(), 0)).x() + 4, height());
  }
  // While the calculator is up, the display shows no caret of its own.
  HideCaret();
  TForm::showEvent(event);
}

void TCalculatorForm::hideEvent(QHideEvent* event) {
  ShowCaret();
  TForm::hideEvent(event);
}

void TCalculatorForm::changeEvent(QEvent* event) {
  TForm::changeEvent(event);
  // Only losing activation matters here; gaining it, or any other change, returns at once.
  if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
  // Losing the focus: the pop-up hides and the display takes the focus back.
  if (popup_) hide();
  if (QLineEdit* display = Display()) display->setFocus();
}

}  // namespace vcl
