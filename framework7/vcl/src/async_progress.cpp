#include "framework7/vcl/async_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "vcl/engines/progress.h"
#include "vcl/progress_display.h"
#include "vcl/text.h"

namespace fw7 {

TAsyncProgressForm::TAsyncProgressForm(TComponent* owner) : CDialog(owner, "TAsyncProgressForm", "Progress") {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setFixedSize(320, 128);
  auto* panel = new QWidget(this);
  panel->setObjectName("pnlProgress");
  panel->setGeometry(8, 8, 304, 80);
  lblStatus_ = new QLabel(panel);
  lblStatus_->setObjectName("lblStatus");
  lblStatus_->setAlignment(Qt::AlignCenter);
  lblStatus_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(panel);
  bar_->setObjectName("ProgressBar1");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  lblProgress_ = new QLabel(panel);
  lblProgress_->setObjectName("lblProgress");
  lblProgress_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lblStatus_);
  layout->addWidget(bar_);
  layout->addWidget(lblProgress_);
  btnCancel_ = new vcl::TButton(this, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  btnCancel_->setGeometry(122, 94, 75, 25);
}

std::string TAsyncProgressForm::Status() const { return vcl::FromQt(lblStatus_->text()); }

void TAsyncProgressForm::SetStatus(const std::string& status) { lblStatus_->setText(vcl::ToQt(status)); }

std::string TAsyncProgressForm::ProgressText() const { return vcl::FromQt(lblProgress_->text()); }

void TAsyncProgressForm::SetPosition(int position) {
  Position = position;
  const std::optional<int> percent = vcl::RangePercent(Position, Min, Max);
  if (percent && vcl::ShowPercent(*bar_, lblProgress_, *percent)) ProcessMessages();
}

// The box stays up until the program closes it; Cancel only says so.
void TAsyncProgressForm::Canceled() {
  SetModalResult(mrNone);
  canceled_ = true;
}

void TAsyncProgressForm::showEvent(QShowEvent* event) {
  SetCursor(vcl::crAppStart);
  CDialog::showEvent(event);
}

void TAsyncProgressForm::hideEvent(QHideEvent* event) {
  SetCursor(vcl::crDefault);
  CDialog::hideEvent(event);
}

CAsyncProgressBox::CAsyncProgressBox(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TAsyncProgressForm>(this)) {}

CAsyncProgressBox::~CAsyncProgressBox() { Close(); }

void* CAsyncProgressBox::FindInterface(const TGUID& iid) {
  if (iid == IAsyncProgressBox::IID) return static_cast<IAsyncProgressBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

bool CAsyncProgressBox::GetCancelDisabled() { return !form_->CancelButton().isEnabled(); }

void CAsyncProgressBox::SetCancelDisabled(bool disabled) {
  if (disabled) form_->CancelButton().setEnabled(false);
}

bool CAsyncProgressBox::Update(int position) {
  taskWindows_.Disable(*form_);
  form_->SetPosition(position);
  return !form_->IsCanceled();
}

void CAsyncProgressBox::Close() { taskWindows_.Enable(*form_); }

}  // namespace fw7
