/*
 * Fills a TForm as the window of a long task, in one of two designs. Folding has a status label, a
 * bar, one place shared by Cancel and OK, and an output group that folds away by shrinking the
 * form's fixed height. Buttons has info and status groups, an output memo and a row of Start,
 * Stop, Save, Print, Done and Help. A run calls RunStarting to reset the display, disable buttons
 * and show the busy cursor; ShowStatus, ShowProgress and AddOutput to report; and RunEnded to
 * restore. With eoRunOnShow, AfterShow runs the task right after showing, then closes the form
 * depending on the outcome and the output. Buttons are looked up by object name from
 * settings_.names, so those names must match the buttons created here.
 */
#include "vcl/execute_form.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <fstream>

#include "delphi/format.h"
#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "vcl/engines/progress.h"
#include "vcl/message_box.h"
#include "vcl/progress_display.h"
#include "vcl/text.h"

namespace vcl {
namespace {

QLabel* NewLabel(QWidget* parent, const char* name, int x, int y, int w, int h, Qt::Alignment align) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  label->setGeometry(x, y, w, h);
  return label;
}

QProgressBar* NewBar(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setGeometry(x, y, w, h);
  return bar;
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, bool wrap) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // With wrapping the horizontal scroll bar is off; without it both scroll bars stay on.
  memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  return memo;
}

// Folding design: the output group sits below the buttons; folded, the form
// ends 10 pixels above it.
constexpr int kFoldingWidth = 420, kOutputTop = 142, kOutputHeight = 200;

}  // namespace

TExecuteView::TExecuteView(TForm& form, const TExecuteSettings& settings) : form_(form), settings_(settings) {
  // The predicate is true exactly when AfterShow will run the task.
  form_.SetEndsItself([this] { return (Options & eoRunOnShow) && task_; });
  if (settings_.design == TExecuteDesign::Folding)
    BuildFolding();
  else
    BuildButtons();
  // Both designs set memo_, so lines_ wraps whichever memo was built.
  lines_ = std::make_unique<TMemoLines>(*memo_);
}

// The predicate captures this, so it is cleared before the view goes away.
TExecuteView::~TExecuteView() { form_.SetEndsItself({}); }

void TExecuteView::BuildFolding() {
  const TExecuteNames& n = settings_.names;
  auto* panel = new QWidget(&form_);
  panel->setGeometry(8, 8, kFoldingWidth - 16, 92);
  status_ = NewLabel(panel, n.status, 8, 4, kFoldingWidth - 32, 32, Qt::AlignLeft | Qt::AlignTop);
  status_->setWordWrap(true);
  bar_ = NewBar(panel, n.bar, 8, 42, kFoldingWidth - 32, 18);
  progress_ = NewLabel(panel, n.progress, 8, 66, kFoldingWidth - 32, 18, Qt::AlignCenter);
  // OK and Cancel share one place: a run shows Cancel, its end OK.
  auto* ok = new TButton(&form_, n.ok, "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  // OK starts hidden; ResetDisplay and RunEnded swap it with Cancel in the same place.
  ok->setGeometry((kFoldingWidth - 75) / 2, 106, 75, 25);
  ok->hide();
  auto* cancel = new TButton(&form_, n.cancel, "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  cancel->setGeometry((kFoldingWidth - 75) / 2, 106, 75, 25);
  outputGroup_ = new QGroupBox(" &Output ", &form_);
  outputGroup_->setObjectName(n.outputGroup);
  outputGroup_->setGeometry(8, kOutputTop, kFoldingWidth - 16, kOutputHeight);
  memo_ = NewMemo(outputGroup_, n.output, true);
  memo_->setGeometry(8, 20, kFoldingWidth - 32, kOutputHeight - 60);
  print_ = new TButton(outputGroup_, n.print, "&Print...");
  // Print and Save sit at the right of the group: Save at 420 - 32 - 75 = 313 and Print at 230,
  // leaving 8 pixels between them.
  print_->setGeometry(kFoldingWidth - 32 - 158, kOutputHeight - 33, 75, 25);
  save_ = new TButton(outputGroup_, n.save, "Sa&ve...");
  save_->setGeometry(kFoldingWidth - 32 - 75, kOutputHeight - 33, 75, 25);
  // Full height is 142 + 200 + 8 = 350 pixels.
  fullHeight_ = kOutputTop + kOutputHeight + 8;
  form_.setFixedWidth(kFoldingWidth);
  form_.setFixedHeight(fullHeight_);
  SetFolded(true);
}

void TExecuteView::BuildButtons() {
  const TExecuteNames& n = settings_.names;
  constexpr int width = 504, inner = width - 16;
  form_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* infoGroup = new QGroupBox(&form_);
  infoGroup->setObjectName(n.infoGroup);
  infoGroup->setGeometry(8, 4, inner, 44);
  info_ = NewLabel(infoGroup, n.info, 8, 14, inner - 16, 22, Qt::AlignLeft | Qt::AlignVCenter);
  QFont bold = info_->font();
  bold.setBold(true);
  info_->setFont(bold);
  auto* statusGroup = new QGroupBox(" Status ", &form_);
  statusGroup->setObjectName(n.statusGroup);
  statusGroup->setGeometry(8, 54, inner, 86);
  status_ = NewLabel(statusGroup, n.status, 8, 18, inner - 16, 18, Qt::AlignLeft | Qt::AlignVCenter);
  bar_ = NewBar(statusGroup, n.bar, 8, 40, inner - 16, 16);
  progress_ = NewLabel(statusGroup, n.progress, 8, 62, inner - 16, 18, Qt::AlignCenter);
  progress_->setText("0%");
  memo_ = NewMemo(&form_, n.output, false);
  memo_->setGeometry(8, 148, inner, 180);
  auto* start = new TButton(&form_, n.start, "&Start");
  start->setDefault(true);
  auto* stop = new TButton(&form_, n.stop, n.stopCaption);
  stop->setEnabled(false);
  save_ = new TButton(&form_, n.save, "Sa&ve...");
  print_ = new TButton(&form_, n.print, "&Print...");
  // Done and Help are not kept in members; they are found later by name through Button.
  new TButton(&form_, n.done, "&Done", mrOk);
  new TButton(&form_, n.help, "&Help", mrNone, delphi::TBitBtnKind::bkHelp, true);
  ArrangeButtonRow();
  form_.setFixedSize(width, 372);
}

void TExecuteView::ArrangeButtonRow() {
  if (settings_.design != TExecuteDesign::Buttons) return;
  const TExecuteNames& n = settings_.names;
  int x = 8;
  // Only buttons visible in the form are placed, each 81 pixels right of the last, so hiding Print
  // or Help closes the gap.
  for (TButton* b : {Button(n.start), Button(n.stop), save_, print_, Button(n.done), Button(n.help)}) {
    if (!b->isVisibleTo(&form_)) continue;
    b->setGeometry(x, 338, 75, 25);
    x += 81;
  }
}

void TExecuteView::SetCanPrint(std::function<bool()> canPrint) {
  canPrint_ = std::move(canPrint);
  OfferButtons();
}

void TExecuteView::SetCanHelp(std::function<bool()> canHelp) {
  canHelp_ = std::move(canHelp);
  OfferButtons();
}

void TExecuteView::OfferButtons() {
  // An empty predicate shows the button; a set one decides each time OfferButtons runs.
  print_->setVisible(!canPrint_ || canPrint_());
  if (TButton* help = Button(settings_.names.help)) help->setVisible(!canHelp_ || canHelp_());
  ArrangeButtonRow();
}

TButton* TExecuteView::Button(const char* name) const {
  // A null name gives nullptr; otherwise the form's descendants are searched for a TButton with
  // that object name.
  return name ? form_.findChild<TButton*>(QString::fromLatin1(name)) : nullptr;
}

void TExecuteView::CloseForm() {
  // A modal form gets mrCancel as its result; a modeless one is hidden.
  if (form_.IsModal())
    form_.SetModalResult(mrCancel);
  else
    form_.hide();
}

// Unattended, nobody reads the output or closes the form: it closes however
// the run ends.
void TExecuteView::AfterShow() {
  // The same condition as the predicate passed to SetEndsItself.
  if (!(Options & eoRunOnShow) || !task_) return;
  const bool unattended = Unattended();
  try {
    task_->Run();
  } catch (const delphi::EAbort&) {
    // An abort closes the form when it runs unattended, when abortCloses is set or when there is
    // no output to read; other errors close it only when it runs unattended or has no output.
    // Either way failed_ is set and the exception goes on to the caller.
    if (unattended || settings_.abortCloses || Output().Count() == 0) CloseForm();
    failed_ = true;
    throw;
  } catch (...) {
    if (unattended || Output().Count() == 0) CloseForm();
    failed_ = true;
    throw;
  }
  // Success closes when the form runs unattended, when there is no output or when eoCloseWhenDone
  // is set; otherwise it stays open so the output can be read.
  if (unattended || Output().Count() == 0 || (Options & eoCloseWhenDone)) CloseForm();
}

// A run that may not be stopped keeps the form open as well: closing it
// would leave the run going on behind a closed window.
bool TExecuteView::Cancel() {
  // Returns false when no task is running; true means the close request was taken over.
  if (!task_ || !task_->Running()) return false;
  form_.SetModalResult(mrNone);
  if (!(Options & eoCannotStop)) {
    // stopped_ records a stop by the user and is cleared again by RunStarting.
    stopped_ = true;
    task_->Abort();
  }
  form_.ProcessMessages();
  return true;
}

void TExecuteView::Start() {
  if (task_) task_->Run();
}

void TExecuteView::SetBusyCursor(bool busy) {
  const Qt::CursorShape shape = busy ? Qt::BusyCursor : Qt::ArrowCursor;
  // Each descendant widget gets the busy cursor; when idle, each cursor is unset so widgets
  // inherit again.
  for (QWidget* w : form_.findChildren<QWidget*>()) {
    if (busy)
      w->setCursor(shape);
    else
      w->unsetCursor();
  }
  // The memo's text area keeps its text cursor when idle.
  if (!busy) memo_->viewport()->setCursor(Qt::IBeamCursor);
  form_.SetCursor(busy ? crAppStart : crDefault);
}

void TExecuteView::ResetDisplay() {
  status_->clear();
  bar_->setValue(0);
  progress_->clear();
  // eoKeepOutput keeps the output of earlier runs across a new run.
  if (!(Options & eoKeepOutput)) lines_->Clear();
  if (settings_.design == TExecuteDesign::Folding) {
    Button(settings_.names.cancel)->show();
    Button(settings_.names.ok)->hide();
    SetFolded(true);
  } else {
    // Start is hidden when the run starts on show, and Stop is hidden when the run cannot be
    // stopped.
    Button(settings_.names.start)->setVisible(!(Options & eoRunOnShow));
    Button(settings_.names.stop)->setVisible(!(Options & eoCannotStop));
  }
  OfferButtons();
  form_.ProcessMessages();
}

void TExecuteView::RunStarting() {
  ResetDisplay();
  stopped_ = false;
  const TExecuteNames& n = settings_.names;
  if (settings_.design == TExecuteDesign::Folding) {
    // In the Folding design Cancel stays visible but is disabled when the run cannot be stopped.
    Button(n.cancel)->setEnabled(!(Options & eoCannotStop));
  } else {
    // During a run only Stop is enabled in the row; Help is not touched.
    for (TButton* b : {Button(n.start), save_, print_, Button(n.done)}) b->setEnabled(false);
    Button(n.stop)->setEnabled(true);
    form_.ProcessMessages();
  }
  SetBusyCursor(true);
}

void TExecuteView::RunEnded() {
  SetBusyCursor(false);
  const TExecuteNames& n = settings_.names;
  if (settings_.design == TExecuteDesign::Folding) {
    Button(n.cancel)->hide();
    Button(n.ok)->show();
    // The output group unfolds at the end only if there is output to show.
    if (lines_->Count() > 0) SetFolded(false);
  } else {
    for (TButton* b : {Button(n.start), save_, print_, Button(n.done)}) b->setEnabled(true);
    Button(n.stop)->setEnabled(false);
  }
  form_.ProcessMessages();
}

void TExecuteView::ShowStatus(const std::string& text) { status_->setText(ToQt(text)); }

void TExecuteView::ShowProgress(std::int32_t position, std::int32_t max) {
  // A max of 0 or less is ignored, and events are pumped only when ShowPercent returns true.
  if (max <= 0) return;
  const std::optional<int> percent = ProgressPercent(position, max);
  if (percent && ShowPercent(*bar_, progress_, *percent)) form_.ProcessMessages();
}

void TExecuteView::AddOutput(const std::string& line) {
  lines_->Add(line);
  // With unfoldOnOutput the group opens at the first line rather than when the run ends.
  if (settings_.design == TExecuteDesign::Folding && settings_.unfoldOnOutput) SetFolded(false);
}

void TExecuteView::SetFolded(bool folded) {
  // The Buttons design has no output group, so this does nothing there; asking for the current
  // state again also does nothing. Folding shrinks the form from 350 to 350 - 200 - 10 = 140
  // pixels.
  if (!outputGroup_ || folded == folded_) return;
  folded_ = folded;
  form_.setFixedHeight(folded ? fullHeight_ - kOutputHeight - 10 : fullHeight_);
}

// Only the Buttons design has an info label; in Folding, Info returns empty text and SetInfo does
// nothing.
std::string TExecuteView::Info() const { return info_ ? FromQt(info_->text()) : std::string(); }

void TExecuteView::SetInfo(const std::string& text) {
  if (!info_) return;
  info_->setText(ToQt(text));
  form_.ProcessMessages();
}

void TExecuteView::SaveOutputTo(const std::string& path) {
  // The output replaces any existing file byte for byte; a stream that failed to open also fails
  // the flush and raises EFCreateError.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string text = lines_->GetTextStr();
  file.write(text.data(), std::streamsize(text.size()));
  if (!file.flush()) throw delphi::EFCreateError(delphi::Format("Cannot create file \"%s\".", path));
}

std::string TExecuteView::DefaultOutputFileName(delphi::TDateTime now) const {
  const delphi::TFormatSettings& fs = delphi::FormatSettings();
  std::string caption = form_.Caption();
  for (char& c : caption)
    if (c == '/' || c == '\\') c = '_';
  std::string date, time;
  if (settings_.stamp == TOutputStamp::SeparatorsToUnderscore) {
    date = delphi::DateToStr(now);
    time = delphi::TimeToStr(now);
    for (char& c : date)
      if (c == fs.DateSeparator || c == '/') c = '_';
    for (char& c : time)
      if (c == fs.TimeSeparator || c == '/') c = '_';
  } else {
    auto keep = [](const std::string& text) {
      std::string out;
      for (unsigned char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += char(c);
      return out;
    };
    date = keep(delphi::FormatDateTime(fs.ShortDateFormat, now));
    time = keep(delphi::FormatDateTime(fs.ShortTimeFormat, now));
  }
  return caption + "_" + date + "_" + time;
}

}  // namespace vcl
