/*
 * Fills a given TForm with a fixed-size, stay-on-top progress body: a status label, a bar over 0
 * to 100, a percent label and a Cancel button. The caller drives it through Progress, which passes
 * the form to taskWindows_.Disable, updates the position and reports whether to go on. Clicking
 * Cancel only sets a flag that later Progress calls return. Close passes the form to
 * taskWindows_.Enable.
 */
#include "vcl/async_progress_form.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "vcl/engines/progress.h"
#include "vcl/form.h"
#include "vcl/progress_display.h"
#include "vcl/text.h"

namespace vcl {

TAsyncProgressBody::TAsyncProgressBody(TForm& form, const TAsyncProgressNames& names) : form_(form) {
  form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  form.setFixedSize(320, 128);
  auto* panel = new QWidget(&form);
  panel->setObjectName(names.panel);
  panel->setGeometry(8, 8, 304, 80);
  status_ = new QLabel(panel);
  status_->setObjectName(names.status);
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(panel);
  bar_->setObjectName("ProgressBar1");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  progress_ = new QLabel(panel);
  progress_->setObjectName(names.progress);
  progress_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(progress_);
  // The Cancel button carries mrNone, so clicking it sets no modal result of its own; its click
  // handler calls Cancel instead.
  cancel_ = new TButton(&form, names.cancel, "Cancel", mrNone, delphi::TBitBtnKind::bkCancel, true);
  cancel_->setGeometry(122, 94, 75, 25);
  cancel_->SetClickHandler([this] { Cancel(); });
}

std::string TAsyncProgressBody::Status() const { return FromQt(status_->text()); }

void TAsyncProgressBody::SetStatus(const std::string& status) { status_->setText(ToQt(status)); }

std::string TAsyncProgressBody::ProgressText() const { return FromQt(progress_->text()); }

void TAsyncProgressBody::SetPosition(int position) {
  position_ = position;
  // An empty percent skips the display update, and events are pumped only when ShowPercent returns
  // true.
  const std::optional<int> percent = RangePercent(position_, Min, Max);
  if (percent && ShowPercent(*bar_, progress_, *percent)) form_.ProcessMessages();
}

// The box stays up until the program closes it; Cancel only says so.
void TAsyncProgressBody::Cancel() {
  // Clearing the modal result keeps a modal form from ending.
  form_.SetModalResult(mrNone);
  cancelled_ = true;
}

bool TAsyncProgressBody::CancelDisabled() const { return !cancel_->isEnabled(); }

void TAsyncProgressBody::DisableCancel() { cancel_->setEnabled(false); }

bool TAsyncProgressBody::Progress(int position) {
  taskWindows_.Disable(form_);
  SetPosition(position);
  // cancelled_ is never reset in this code, so after one Cancel every later Progress call returns
  // false.
  return !cancelled_;
}

void TAsyncProgressBody::Close() { taskWindows_.Enable(form_); }

}  // namespace vcl
