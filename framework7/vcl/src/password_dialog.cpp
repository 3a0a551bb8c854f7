#include "framework7/vcl/password_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "delphi/text_utils.h"
#include "vcl/message_box.h"
#include "vcl/secrets.h"
#include "vcl/text.h"

namespace fw7 {

namespace {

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

TPasswordForm::TPasswordForm(TComponent* owner) : CDialog(owner, "TPasswordForm", "Password") {
  pnlUserID_ = new QWidget(this);
  pnlUserID_->setObjectName("pnlUserID");
  edtUserID_ = GroupedEdit(pnlUserID_, " &User name ", "edtUserID");

  pnlPassword_ = new QWidget(this);
  pnlPassword_->setObjectName("pnlPassword");
  edtPassword_ = GroupedEdit(pnlPassword_, " &Password ", "edtPassword");
  edtPassword_->setEchoMode(QLineEdit::Password);
  btnPasswordHint_ = new vcl::TButton(edtPassword_->parentWidget(), "btnPasswordHint", "?");
  btnPasswordHint_->setFixedWidth(24);
  edtPassword_->parentWidget()->layout()->addWidget(btnPasswordHint_);
  btnPasswordHint_->SetClickHandler([this] { vcl::MessageBox(PasswordHint(), Caption(), 0); });

  pnlOptionList_ = new QWidget(this);
  pnlOptionList_->setObjectName("pnlOptionList");
  lblOption_ = new QLabel("&Option", pnlOptionList_);
  lblOption_->setObjectName("lblOption");
  cbxOptions_ = new QComboBox(pnlOptionList_);
  cbxOptions_->setObjectName("cbxOptions");
  lblOption_->setBuddy(cbxOptions_);
  auto* optionLayout = new QHBoxLayout(pnlOptionList_);
  optionLayout->setContentsMargins(16, 2, 16, 2);
  optionLayout->addWidget(lblOption_);
  optionLayout->addWidget(cbxOptions_, 1);

  pnlButtons_ = new QWidget(this);
  pnlButtons_->setObjectName("pnlButtons");
  auto* ok = new vcl::TButton(pnlButtons_, "btnOK", "Ok", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setDefault(true);
  auto* cancel = new vcl::TButton(pnlButtons_, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  btnForgot_ = new vcl::TButton(pnlButtons_, "btnForgot", "&Forgot Password?");
  btnForgot_->SetClickHandler([this] {
    if (ForgetPassword) ForgetPassword->ForgetPassword();
  });
  auto* buttons = new QHBoxLayout(pnlButtons_);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addWidget(btnForgot_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  LayOut();
}

TPasswordForm::~TPasswordForm() { vcl::WipeSecret(expectedPassword_); }

// The shown panels stacked top to bottom; the client height is their sum.
void TPasswordForm::LayOut() {
  int top = 0;
  const int width = 300;
  for (auto [panel, height] : {std::pair{pnlUserID_, UserPanelHeight}, std::pair{pnlPassword_, PasswordPanelHeight},
                               std::pair{pnlOptionList_, OptionPanelHeight}, std::pair{pnlButtons_, ButtonPanelHeight}}) {
    if (panel->isHidden()) continue;
    panel->setGeometry(0, top, width, height);
    top += height;
  }
  setFixedSize(width, top);
}

void TPasswordForm::SetOptions(std::uint8_t options) {
  options_ = options;
  pnlUserID_->setHidden(options & 1);
  LayOut();
}

char TPasswordForm::PasswordChar() const { return edtPassword_->echoMode() == QLineEdit::Normal ? '\0' : '*'; }

// Qt draws its own mask character; any character but #0 masks the text.
void TPasswordForm::SetPasswordChar(char c) {
  edtPassword_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

std::string TPasswordForm::UserName() const { return Trim(vcl::FromQt(edtUserID_->text())); }

void TPasswordForm::SetUserName(const std::string& name) {
  expectedUserName_ = name;
  edtUserID_->setText(vcl::ToQt(name));
}

std::string TPasswordForm::Password() const { return Trim(vcl::FromQt(edtPassword_->text())); }

void TPasswordForm::SetExpectedPassword(const std::string& password) {
  vcl::WipeSecret(expectedPassword_);
  expectedPassword_ = password;
}

std::string TPasswordForm::PasswordHint() const { return vcl::FromQt(btnPasswordHint_->toolTip()); }

void TPasswordForm::SetPasswordHint(const std::string& hint) { btnPasswordHint_->setToolTip(vcl::ToQt(hint)); }

void TPasswordForm::DoUpdateData(bool load) {
  if (!load) {
    if (OptionList) OptionList->SetItemIndex(cbxOptions_->currentIndex());
    return;
  }
  pnlOptionList_->setHidden(!OptionList);
  if (OptionList) {
    lblOption_->setText(vcl::ToQt(OptionList->GetCaption()));
    cbxOptions_->clear();
    TStrings* items = OptionList->GetItems();
    for (int i = 0; items && i < items->Count(); ++i) cbxOptions_->addItem(vcl::ToQt(items->Get(i)));
    cbxOptions_->setCurrentIndex(OptionList->GetItemIndex());
  }
  btnPasswordHint_->setHidden(PasswordHint().empty());
  btnForgot_->setVisible(bool(ForgetPassword));
  LayOut();
  if (!UserName().empty())
    edtPassword_->setFocus();
  else
    edtUserID_->setFocus();
}

bool TPasswordForm::QueryAccept() {
  if (!CDialog::QueryAccept()) return false;
  if (!(options_ & 2)) return true;
  if (!pnlUserID_->isHidden() && !SameText(UserName(), expectedUserName_)) {
    edtUserID_->setFocus();
    CMessageBox::Error("Invalid user name");
    return false;
  }
  if (!vcl::SecretsEqual(Password(), expectedPassword_)) {
    edtPassword_->setFocus();
    CMessageBox::Error(
        "The password you entered was incorrect. Please try again.\r"
        "Letters in passwords must be typed using the correct case.\r"
        "Make sure that Caps Lock is not accidentally on.");
    return false;
  }
  return true;
}

CPasswordDialog::CPasswordDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TPasswordForm>(this)) {}

void* CPasswordDialog::FindInterface(const TGUID& iid) {
  if (iid == IPasswordDialog::IID) return static_cast<IPasswordDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
