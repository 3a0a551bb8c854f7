/*
 * Builds a message dialog with no border icons that shows one centred, word-wrapped plain-text
 * label in a framed panel. TAsyncMessageBox either owns a new form with its caption or drives a
 * form the caller passes in. Show centres the form only on the first call, sets the text, passes
 * the form to taskWindows_.Disable and pumps events. Close passes the form to taskWindows_.Enable,
 * and the destructor calls Close.
 */
#include "vcl/async_message_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "vcl/text.h"

namespace vcl {

TAsyncMessageForm::TAsyncMessageForm(const TAsyncMessageSettings& settings) : TForm("TAsyncMessageForm", "Message") {
  // No border icons: the box goes away only when the program closes it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(320, 96);
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  // With boldLoweredPanel the frame is a sunken panel and the label is bold; otherwise the frame
  // is a styled panel and the font is left as it is.
  panel->setFrameShape(settings.boldLoweredPanel ? QFrame::Panel : QFrame::StyledPanel);
  if (settings.boldLoweredPanel) panel->setFrameShadow(QFrame::Sunken);
  label_ = new QLabel(panel);
  label_->setObjectName(settings.label);
  if (settings.boldLoweredPanel) {
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
  }
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  // Plain text, so markup-like characters in a message are shown exactly as given.
  label_->setTextFormat(Qt::PlainText);
  auto* inner = new QVBoxLayout(panel);
  inner->addWidget(label_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->addWidget(panel);
}

std::string TAsyncMessageForm::Text() const { return FromQt(label_->text()); }

void TAsyncMessageForm::SetText(const std::string& text) { label_->setText(ToQt(text)); }

TAsyncMessageBox::TAsyncMessageBox(const std::string& caption, const TAsyncMessageSettings& settings)
    : owned_(std::make_unique<TAsyncMessageForm>(settings)), form_(*owned_) {
  form_.SetCaption(caption);
}

TAsyncMessageBox::TAsyncMessageBox(TAsyncMessageForm& form) : form_(form) {}

// Closing on destruction means taskWindows_.Enable runs even if the caller never called Close.
TAsyncMessageBox::~TAsyncMessageBox() { Close(); }

void TAsyncMessageBox::Show(const std::string& text) {
  // Centring happens only while taskWindows_ is not active, so repeated Show calls change the text
  // without moving the box.
  const bool first = !taskWindows_.Active();
  if (first) form_.CenterOnOwner();
  form_.SetText(text);
  taskWindows_.Disable(form_);
  // Pending events are processed so the new text is painted before control returns to the caller's
  // work.
  form_.ProcessMessages();
}

void TAsyncMessageBox::Close() { taskWindows_.Enable(form_); }

}  // namespace vcl
