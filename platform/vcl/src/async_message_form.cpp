#include "vcl/async_message_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "vcl/text.h"

namespace vcl {

TAsyncMessageForm::TAsyncMessageForm() : TForm("TAsyncMessageForm", "Message") {
  // No border icons: the box goes away only when the program closes it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(320, 96);
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameShape(QFrame::StyledPanel);
  label_ = new QLabel(panel);
  label_->setObjectName("lblMessage");
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  auto* inner = new QVBoxLayout(panel);
  inner->addWidget(label_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->addWidget(panel);
}

std::string TAsyncMessageForm::Text() const { return FromQt(label_->text()); }

void TAsyncMessageForm::SetText(const std::string& text) { label_->setText(ToQt(text)); }

TAsyncMessageBox::TAsyncMessageBox(const std::string& caption) { form_.SetCaption(caption); }

TAsyncMessageBox::~TAsyncMessageBox() { Close(); }

void TAsyncMessageBox::Show(const std::string& text) {
  const bool first = !taskWindows_.Active();
  if (first) form_.CenterOnOwner();
  form_.SetText(text);
  taskWindows_.Disable(form_);
  form_.ProcessMessages();
}

void TAsyncMessageBox::Close() { taskWindows_.Enable(form_); }

}  // namespace vcl
