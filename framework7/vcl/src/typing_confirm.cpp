#include "framework7/vcl/typing_confirm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "vcl/text.h"

namespace fw7 {

TTypingConfirmForm::TTypingConfirmForm(TComponent* owner) : CDialog(owner, "TTypingConfirmForm", "Confirmation") {
  setFixedSize(360, 184);
  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  image->setGeometry(12, 16, 32, 32);
  lblMessage_ = new QLabel(this);
  lblMessage_->setObjectName("lblMessage");
  lblMessage_->setAlignment(Qt::AlignCenter);
  lblMessage_->setWordWrap(true);
  lblMessage_->setTextFormat(Qt::PlainText);
  lblMessage_->setGeometry(56, 8, 292, 52);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 68, 344, 2);
  lblConfirm_ = new QLabel(this);
  lblConfirm_->setObjectName("lblConfirm");
  lblConfirm_->setText("&Type \"%s\" to confirm");
  lblConfirm_->setGeometry(12, 80, 336, 16);
  edtConfirm_ = new QLineEdit(this);
  edtConfirm_->setObjectName("edtConfirm");
  edtConfirm_->setGeometry(12, 98, 336, 22);
  lblConfirm_->setBuddy(edtConfirm_);
  promptTemplate_ = vcl::FromQt(lblConfirm_->text());
  auto* ok = new vcl::TButton(this, "btnOK", "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(104, 140, 75, 25);
  ok->setDefault(true);
  auto* cancel = new vcl::TButton(this, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  cancel->setGeometry(187, 140, 75, 25);
}

void TTypingConfirmForm::SetMessage(const std::string& message) { lblMessage_->setText(vcl::ToQt(message)); }

void TTypingConfirmForm::SetWord(const std::string& word) {
  word_ = word;
  lblConfirm_->setText(vcl::ToQt(Format(promptTemplate_.c_str(), word)));
}

bool TTypingConfirmForm::QueryAccept() {
  if (!CDialog::QueryAccept()) return false;
  if (SameText(vcl::FromQt(edtConfirm_->text()), word_)) return true;
  edtConfirm_->setFocus();
  CMessageBox::Warning(Format("Please type '%s' or click Cancel.", word_), "Warning");
  return false;
}

CTypingConfirmBox::CTypingConfirmBox(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TTypingConfirmForm>(this)) {}

CTypingConfirmBox::~CTypingConfirmBox() = default;

void* CTypingConfirmBox::FindInterface(const TGUID& iid) {
  if (iid == ITypingConfirmBox::IID) return static_cast<ITypingConfirmBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

bool CTypingConfirmBox::Execute(const std::string& message, const std::string& word) {
  form_->SetMessage(message);
  form_->SetWord(word);
  return form_->Execute();
}

}  // namespace fw7
