/*
 * Builds the body of a login form from four panels stacked top to bottom: user name, password with
 * an optional hint button, an option combo, and the buttons. The form is sized to the panels that
 * are shown. SetOptions uses bit 0 to hide the user panel and bit 1 to turn on checking.
 * PrepareShowing fills the option list and shows or hides the option panel, the hint button and
 * "Forgot Password?". CheckEntries compares the trimmed entries with the expected user name and
 * password. The expected password is wiped when it is replaced and when the body is destroyed.
 */
#include "vcl/password_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "delphi/text_utils.h"
#include "vcl/form.h"
#include "vcl/message_box.h"
#include "vcl/secrets.h"
#include "vcl/text.h"

namespace vcl {

namespace {

QWidget* Panel(QWidget* form, const char* name) {
  auto* panel = new QWidget(form);
  panel->setObjectName(name);
  return panel;
}

// The edit sits in a titled group box that fills the panel inside small margins.
QLineEdit* GroupedEdit(QWidget* panel, const char* title, const char* name) {
  auto* group = new QGroupBox(title, panel);
  auto* edit = new QLineEdit(group);
  edit->setObjectName(name);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(6, 2, 6, 4);
  layout->addWidget(edit);
  auto* outer = new QHBoxLayout(panel);
  outer->setContentsMargins(8, 2, 8, 2);
  outer->addWidget(group);
  return edit;
}

}  // namespace

TPasswordBody::TPasswordBody(TForm& form, const TPasswordNames& names) : form_(form) {
  userPanel_ = Panel(&form, names.userPanel);
  user_ = GroupedEdit(userPanel_, " &User name ", names.userEdit);

  passwordPanel_ = Panel(&form, names.passwordPanel);
  password_ = GroupedEdit(passwordPanel_, " &Password ", names.passwordEdit);
  password_->setEchoMode(QLineEdit::Password);
  if (names.hint) {
    // The hint button joins the group box's layout beside the edit. With flags 0, the click shows
    // the hint in an OK-only box with no icon, under the form's caption.
    hint_ = new TButton(password_->parentWidget(), names.hint, "?");
    hint_->setFixedWidth(24);
    password_->parentWidget()->layout()->addWidget(hint_);
    hint_->SetClickHandler([this] { MessageBox(hintText_, form_.Caption(), 0); });
  }

  optionPanel_ = Panel(&form, names.optionPanel);
  optionLabel_ = new QLabel("&Option", optionPanel_);
  optionLabel_->setObjectName(names.optionLabel);
  optionCombo_ = new QComboBox(optionPanel_);
  optionCombo_->setObjectName(names.optionCombo);
  optionLabel_->setBuddy(optionCombo_);
  auto* optionLayout = new QHBoxLayout(optionPanel_);
  optionLayout->setContentsMargins(16, 2, 16, 2);
  optionLayout->addWidget(optionLabel_);
  optionLayout->addWidget(optionCombo_, 1);

  buttonPanel_ = Panel(&form, names.buttonPanel);
  ok_ = new TButton(buttonPanel_, names.ok, names.okCaption, mrOk, delphi::TBitBtnKind::bkOK, true);
  ok_->setDefault(true);
  auto* cancel = new TButton(buttonPanel_, names.cancel, "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  // The forget button stays hidden until PrepareShowing asks for it.
  forget_ = new TButton(buttonPanel_, names.forget, "&Forgot Password?");
  forget_->SetClickHandler([this] {
    if (forgetHandler_) forgetHandler_();
  });
  forget_->hide();
  auto* buttons = new QHBoxLayout(buttonPanel_);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addWidget(forget_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  // This first layout sizes the form before any options are set.
  LayOut();
}

TPasswordBody::~TPasswordBody() { WipeSecret(expectedPassword_); }

// The shown panels stacked top to bottom; the client height is their sum.
void TPasswordBody::LayOut() {
  int top = 0;
  // The width is fixed at 300, and the height is the sum of the shown panels' heights.
  const int width = 300;
  for (auto [panel, height] : {std::pair{userPanel_, UserPanelHeight}, std::pair{passwordPanel_, PasswordPanelHeight},
                               std::pair{optionPanel_, OptionPanelHeight}, std::pair{buttonPanel_, ButtonPanelHeight}}) {
    // isHidden follows setHidden even before the form is shown, so hidden panels take no space.
    if (panel->isHidden()) continue;
    panel->setGeometry(0, top, width, height);
    top += height;
  }
  form_.setFixedSize(width, top);
}

void TPasswordBody::SetOptions(std::uint8_t options) {
  options_ = options;
  userPanel_->setHidden(options & 1);
  LayOut();
}

// Any masking echo mode is reported as '*'.
char TPasswordBody::PasswordChar() const { return password_->echoMode() == QLineEdit::Normal ? '\0' : '*'; }

// Qt draws its own mask character; any character but #0 masks the text.
void TPasswordBody::SetPasswordChar(char c) { password_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }

// Both entries are trimmed, so leading and trailing spaces never count.
std::string TPasswordBody::UserName() const { return delphi::Trim(FromQt(user_->text())); }

std::string TPasswordBody::Password() const { return delphi::Trim(FromQt(password_->text())); }

void TPasswordBody::SetUserName(const std::string& name) {
  // The name shown is also the name CheckEntries expects.
  expectedUserName_ = name;
  user_->setText(ToQt(name));
}

void TPasswordBody::SetExpectedPassword(const std::string& password) {
  // The previous expected password is wiped before it is overwritten.
  WipeSecret(expectedPassword_);
  expectedPassword_ = password;
}

std::string TPasswordBody::PasswordHint() const { return hintText_; }

void TPasswordBody::SetPasswordHint(const std::string& hint) {
  hintText_ = hint;
  if (hint_) hint_->setToolTip(ToQt(hint));
}

void TPasswordBody::PrepareShowing(const std::string& optionLabel, const delphi::TStrings* optionItems,
                                   int optionIndex, bool forgetShown) {
  // A null optionItems hides the option panel. Otherwise the label and list are replaced on each
  // call and optionIndex is selected.
  optionPanel_->setHidden(!optionItems);
  if (optionItems) {
    optionLabel_->setText(ToQt(optionLabel));
    optionCombo_->clear();
    for (int i = 0; i < optionItems->Count(); ++i) optionCombo_->addItem(ToQt(optionItems->Get(i)));
    optionCombo_->setCurrentIndex(optionIndex);
  }
  // The hint button shows only when there is hint text.
  if (hint_) hint_->setHidden(hintText_.empty());
  forget_->setVisible(forgetShown);
  LayOut();
}

int TPasswordBody::OptionIndex() const { return optionCombo_->currentIndex(); }

void TPasswordBody::FocusEntry() {
  // A user name that is already filled sends the focus to the password.
  if (!UserName().empty())
    password_->setFocus();
  else
    user_->setFocus();
}

bool TPasswordBody::CheckEntries(const std::function<void(const std::string&)>& error) {
  // Without bit 1, every entry passes. The user name is compared with SameText, and only while its
  // panel is shown. The password is compared through SecretsEqual. The error callback gets one
  // message whose lines are separated by '\r'.
  if (!(options_ & 2)) return true;
  if (!userPanel_->isHidden() && !delphi::SameText(UserName(), expectedUserName_)) {
    user_->setFocus();
    error("Invalid user name");
    return false;
  }
  if (!SecretsEqual(Password(), expectedPassword_)) {
    password_->setFocus();
    error(
        "The password you entered was incorrect. Please try again.\r"
        "Letters in passwords must be typed using the correct case.\r"
        "Make sure that Caps Lock is not accidentally on.");
    return false;
  }
  return true;
}

}  // namespace vcl
