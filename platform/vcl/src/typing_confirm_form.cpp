#include "vcl/typing_confirm_form.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "vcl/form.h"
#include "vcl/text.h"

namespace vcl {

// Lays out a warning icon, message, prompt and edit box on the form. SetWord fills the prompt with
// the word to type, and CheckWord compares the typed text with that word, focusing the edit box
// and calling the warning callback on a mismatch.
TTypingConfirmBody::TTypingConfirmBody(TForm& form) {
  form.setFixedSize(360, 184);
  auto* image = new QLabel(&form);
  image->setObjectName("Image1");
  image->setPixmap(form.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  image->setGeometry(12, 16, 32, 32);
  message_ = new QLabel(&form);
  message_->setObjectName("lblMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setGeometry(56, 8, 292, 52);
  auto* bevel = new QFrame(&form);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 68, 344, 2);
  prompt_ = new QLabel(&form);
  prompt_->setObjectName("lblConfirm");
  // The prompt's text doubles as a format template, with "%s" filled by SetWord. The & marks the
  // mnemonic that focuses the buddy edit box.
  prompt_->setText("&Type \"%s\" to confirm");
  prompt_->setGeometry(12, 80, 336, 16);
  edit_ = new QLineEdit(&form);
  edit_->setObjectName("edtConfirm");
  edit_->setGeometry(12, 98, 336, 22);
  prompt_->setBuddy(edit_);
  // The unfilled template is kept aside, so SetWord can run again without formatting an already
  // filled prompt.
  promptTemplate_ = FromQt(prompt_->text());
  auto* ok = new TButton(&form, "btnOK", "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(104, 140, 75, 25);
  ok->setDefault(true);
  auto* cancel = new TButton(&form, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  cancel->setGeometry(187, 140, 75, 25);
}

void TTypingConfirmBody::SetMessage(const std::string& message) { message_->setText(ToQt(message)); }

void TTypingConfirmBody::SetWord(const std::string& word) {
  word_ = word;
  prompt_->setText(ToQt(delphi::Format(promptTemplate_.c_str(), word)));
}

bool TTypingConfirmBody::CheckWord(const std::function<void(const std::string&)>& warning) {
  // Compared with delphi::SameText; a mismatch returns focus to the box before the caller's
  // warning shows.
  if (delphi::SameText(FromQt(edit_->text()), word_)) return true;
  edit_->setFocus();
  warning(delphi::Format("Please type '%s' or click Cancel.", word_));
  return false;
}

}  // namespace vcl
