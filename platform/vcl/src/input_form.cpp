/*
 * Lays out two input dialogs on a caller's TForm. TInputView stacks one label and control per
 * field in a panel beside a column of OK/Cancel buttons, redoes the layout whenever that panel is
 * resized, and checks the fields in order through ValidateFields. TComboInputView places a prompt
 * and combo box at fixed positions. An optional second prompt and line edit push its buttons down
 * and make the form taller.
 */
#include "vcl/input_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "delphi/platform_exceptions.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// A panel that lays its form out again whenever it is resized.
class TLayoutPanel : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onResize) onResize();
  }
};

// All sizes are pixels. Fields are kFieldStep apart, each a 16-pixel label and a kControlHeight
// control with a 4-pixel gap between them.
constexpr int kFormWidth = 340, kButtonsWidth = 88, kOneFieldHeight = 80, kFieldStep = 48, kControlHeight = 22;

}  // namespace

TInputView::TInputView(TForm& form, const TInputNames& names) : form_(form) {
  auto* panel = new TLayoutPanel(&form_);
  panel->setObjectName(names.inputPanel);
  panel_ = panel;
  buttons_ = new QWidget(&form_);
  buttons_->setObjectName(names.buttonPanel);
  auto* ok = new TButton(buttons_, names.ok, "Ok", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(6, 8, 75, 25);
  ok->setDefault(true);
  auto* cancel = new TButton(buttons_, names.cancel, "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  cancel->setGeometry(6, 39, 75, 25);
  form_.resize(kFormWidth, kOneFieldHeight);
  // Layout itself resizes the panel, so this callback re-enters it; inLayout_ stops that second
  // pass.
  panel->onResize = [this] { Layout(); };
}

QWidget* TInputView::Control(int index) const {
  // Out-of-range indexes give nullptr.
  return index >= 0 && index < Count() ? controls_[index] : nullptr;
}

QLabel* TInputView::Label(int index) const { return index >= 0 && index < Count() ? labels_[index] : nullptr; }

void TInputView::SetFields(const std::vector<QWidget*>& controls) {
  // Only the labels are deleted here; the previous controls are not.
  for (QLabel* label : labels_) delete label;
  labels_.clear();
  controls_ = controls;
  for (QWidget* control : controls_) {
    auto* label = new QLabel("Enter a value", panel_);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    label->show();
    control->show();
    labels_.push_back(label);
  }
  Layout();
}

// Buttons always show unless there is exactly one field; a single field shows them only with
// ioShowButtons.
bool TInputView::ButtonsShown() const { return Count() != 1 || (Options & ioShowButtons); }

void TInputView::Layout() {
  // inLayout_ stops the re-entry caused by resizing the form and panel below, and with no fields
  // there is nothing to place.
  if (inLayout_ || controls_.empty()) return;
  inLayout_ = true;
  const bool one = Count() == 1;
  const bool showButtons = ButtonsShown();
  const bool showPrompt = !one || (Options & ioShowPrompt);
  const int width = form_.width();
  const int panelWidth = showButtons ? width - kButtonsWidth : width;
  // Example: form width 340, three fields, buttons shown gives panel width 252 and height 3 * 48 +
  // 16 = 160. Field 1 then has its label at y 56 and its control at y 76, both 236 wide.
  int height = one ? kOneFieldHeight : Count() * kFieldStep + 16;
  // A bare single field shrinks the form to just the control's 22-pixel height.
  if (one && !showButtons && !showPrompt) {
    labels_[0]->hide();
    controls_[0]->setGeometry(0, 0, panelWidth, kControlHeight);
    height = kControlHeight;
  } else {
    for (int i = 0; i < Count(); ++i) {
      labels_[i]->setVisible(showPrompt);
      labels_[i]->setGeometry(8, i * kFieldStep + 8, panelWidth - 16, 16);
      controls_[i]->setGeometry(8, i * kFieldStep + 8 + 16 + 4, panelWidth - 16, kControlHeight);
    }
  }
  buttons_->setVisible(showButtons);
  buttons_->setGeometry(panelWidth, 0, kButtonsWidth, height);
  form_.resize(width, height);
  panel_->setGeometry(0, 0, panelWidth, height);
  inLayout_ = false;
}

bool TInputView::ValidateFields(const std::function<void(int index)>& validate,
                                const std::function<void(const std::string& message)>& showError) {
  // Fields are checked in order, and the first failure stops the loop and takes the focus. EAbort
  // fails silently, a delphi::Exception also shows its message, and any other exception reaches
  // the caller.
  for (int i = 0; i < Count(); ++i) {
    try {
      validate(i);
    } catch (const delphi::EAbort&) {
      controls_[i]->setFocus();
      return false;
    } catch (const delphi::Exception& e) {
      controls_[i]->setFocus();
      showError(e.Message());
      return false;
    }
  }
  return true;
}

// Combo input

namespace {
// Combo form sizes in pixels; kPanel2Height is also how much the form grows when the second value
// is shown.
constexpr int kComboWidth = 320, kComboHeight = 92, kPanel2Top = 54, kPanel2Height = 48, kButtonsTop = 58;
}

TComboInputView::TComboInputView(TForm& form, const TComboInputNames& names) : form_(form) {
  prompt_ = new QLabel("Enter a value", &form_);
  prompt_->setObjectName(names.prompt);
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setGeometry(8, 8, kComboWidth - 16, 16);
  combo_ = new QComboBox(&form_);
  combo_->setObjectName(names.values);
  combo_->setGeometry(8, 26, kComboWidth - 16, 22);
  prompt_->setBuddy(combo_);
  // The second value sits under the first, above the buttons (and before
  // them in the Tab order).
  panel2_ = new QWidget(&form_);
  panel2_->setObjectName(names.panel2);
  panel2_->setGeometry(0, kPanel2Top, kComboWidth, kPanel2Height);
  prompt2_ = new QLabel("Enter another value", panel2_);
  prompt2_->setObjectName(names.prompt2);
  prompt2_->setTextFormat(Qt::PlainText);
  prompt2_->setGeometry(8, 0, kComboWidth - 16, 16);
  value2_ = new QLineEdit(panel2_);
  value2_->setObjectName(names.value2);
  value2_->setGeometry(8, 18, kComboWidth - 16, 22);
  prompt2_->setBuddy(value2_);
  ok_ = new TButton(&form_, names.ok, "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok_->setDefault(true);
  cancel_ = new TButton(&form_, names.cancel, "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  PlaceButtons();
  panel2_->hide();
  SetListOnly(false);
  form_.setFixedSize(kComboWidth, kComboHeight);
}

std::string TComboInputView::Prompt() const { return FromQt(prompt_->text()); }
void TComboInputView::SetPrompt(const std::string& text) { prompt_->setText(ToQt(text)); }

std::vector<std::string> TComboInputView::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < combo_->count(); ++i) items.push_back(FromQt(combo_->itemText(i)));
  return items;
}

void TComboInputView::SetItems(const std::vector<std::string>& items) {
  const QString text = combo_->currentText();
  combo_->clear();
  for (const std::string& item : items) combo_->addItem(ToQt(item));
  // A list-only combo keeps the old text only if the new items contain it exactly; otherwise
  // findText gives -1 and nothing is selected.
  if (ListOnly())
    combo_->setCurrentIndex(combo_->findText(text, Qt::MatchExactly));
  else
    combo_->setEditText(text);
}

bool TComboInputView::ListOnly() const { return !combo_->isEditable(); }

void TComboInputView::SetListOnly(bool listOnly) {
  combo_->setEditable(!listOnly);
  // NoInsert keeps Enter from adding the typed text to the list as a new item.
  if (!listOnly) combo_->setInsertPolicy(QComboBox::NoInsert);
}

std::string TComboInputView::Value() const { return FromQt(combo_->currentText()); }

void TComboInputView::SetValue(const std::string& value) {
  if (ListOnly())
    combo_->setCurrentIndex(combo_->findText(ToQt(value), Qt::MatchExactly));
  else
    combo_->setEditText(ToQt(value));
}

bool TComboInputView::SecondVisible() const { return secondVisible_; }

void TComboInputView::SetSecondVisible(bool visible) {
  // The early return keeps a repeated call from changing the height twice.
  if (visible == secondVisible_) return;
  secondVisible_ = visible;
  panel2_->setVisible(visible);
  PlaceButtons();
  // Example: 92 grows to 140 when shown and returns to 92 when hidden.
  form_.setFixedHeight(form_.height() + (visible ? kPanel2Height : -kPanel2Height));
}

void TComboInputView::PlaceButtons() {
  const int top = kButtonsTop + (secondVisible_ ? kPanel2Height : 0);
  // The buttons are centred on the 320-wide form: OK spans 81 to 156 and Cancel 164 to 239, 8
  // pixels apart. Their top is 58, or 106 with the second value shown.
  ok_->setGeometry(kComboWidth / 2 - 79, top, 75, 25);
  cancel_->setGeometry(kComboWidth / 2 + 4, top, 75, 25);
}

std::string TComboInputView::Prompt2() const { return FromQt(prompt2_->text()); }
void TComboInputView::SetPrompt2(const std::string& text) { prompt2_->setText(ToQt(text)); }
std::string TComboInputView::Value2() const { return FromQt(value2_->text()); }
void TComboInputView::SetValue2(const std::string& text) { value2_->setText(ToQt(text)); }

}  // namespace vcl
