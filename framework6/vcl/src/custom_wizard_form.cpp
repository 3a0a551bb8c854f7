/*
 * Builds a fixed-size wizard form by hand: a logo panel, a view panel holding a hidden page
 * control, and Help, Back, Next, Finish and Cancel buttons. On each non-spontaneous show the logo
 * and view panels are sized, the steps are built once from the sheets with visible tabs, the data
 * is loaded with UpdateData(true) and the first enabled step is shown. SetPageIndex, UpdateButtons
 * and the button handlers share pageIndex_ and Options. Leaving a page asks CanLeavePage, and
 * Finish stores the data with UpdateData(false) before closing with mrOk.
 */
#include "framework6/vcl/custom_wizard_form.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>

#include "framework6/vcl/vcl_utils.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace fw6 {

TCustomWizardForm::TCustomWizardForm(TComponent* owner, const std::string& className, const std::string& caption)
    : CForm(owner, className, caption), title_(caption) {
  setFixedSize(500, 360);
  auto* pnlMain = new QWidget(this);
  pnlMain->setObjectName("pnlMain");
  pnlMain->setGeometry(0, 0, 500, 306);
  pnlLogo_ = new QFrame(pnlMain);
  pnlLogo_->setObjectName("pnlLogo");
  static_cast<QFrame*>(pnlLogo_)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlLogo_->setGeometry(8, 8, 140, 290);
  imgLogo_ = new QLabel(pnlLogo_);
  imgLogo_->setObjectName("imgLogo");
  imgLogo_->setAlignment(Qt::AlignCenter);
  imgLogo_->setScaledContents(false);
  imgLogo_->setGeometry(2, 2, 136, 286);
  pnlView_ = new QWidget(pnlMain);
  pnlView_->setObjectName("pnlView");
  pageControl_ = new QTabWidget(pnlView_);
  pageControl_->setObjectName("PageControl1");
  // The page control stays hidden; it only holds the sheets until Build moves their panels into
  // the view.
  pageControl_->hide();
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 310, 484, 2);
  auto* btnHelp = new vcl::TButton(this, "btnHelp", "Help", vcl::mrNone, delphi::TBitBtnKind::bkHelp, true);
  btnHelp->setGeometry(8, 324, 75, 25);
  btnBack_ = new vcl::TButton(this, "btnBack", "< &Back");
  btnBack_->setGeometry(172, 324, 75, 25);
  btnBack_->SetClickHandler([this] { Back(); });
  btnNext_ = new vcl::TButton(this, "btnNext", "&Next >");
  btnNext_->setGeometry(249, 324, 75, 25);
  btnNext_->setDefault(true);
  btnNext_->SetClickHandler([this] { Next(); });
  btnFinish_ = new vcl::TButton(this, "btnFinish", "Finish");
  btnFinish_->setGeometry(334, 324, 75, 25);
  btnFinish_->SetClickHandler([this] { Finish(); });
  auto* btnCancel = new vcl::TButton(this, "btnCancel", "Cancel", vcl::mrCancel, delphi::TBitBtnKind::bkCancel, true);
  btnCancel->setGeometry(417, 324, 75, 25);
}

void TCustomWizardForm::AfterConstruction() {
  CForm::AfterConstruction();
  CVcl::LoadBitBtnGlyphs(*this);
}

void TCustomWizardForm::SetTitle(const std::string& title) {
  title_ = title;
  SetCaption(title);
}

QWidget* TCustomWizardForm::AddTabSheet(const std::string& name, bool tabVisible) {
  // Created without a parent; addTab reparents the sheet into the page control.
  auto* sheet = new QWidget;
  sheet->setObjectName(vcl::ToQt(name));
  const int index = pageControl_->addTab(sheet, vcl::ToQt(name));
  pageControl_->setTabVisible(index, tabVisible);
  return sheet;
}

void TCustomWizardForm::showEvent(QShowEvent* event) {
  if (event->spontaneous()) return CForm::showEvent(event);
  // The logo panel shows only when there is an image; without one the view widens to 484 pixels.
  pnlLogo_->setVisible(!imgLogo_->pixmap().isNull());
  const QRect view = pnlLogo_->isVisible() ? QRect(156, 8, 336, 290) : QRect(8, 8, 484, 290);
  pnlView_->setGeometry(view);
  // Build does its work only the first time. Its changed callback refreshes the buttons whenever a
  // step's Enabled flag changes.
  steps_.Build(
      *pageControl_, false,
      [this](QWidget& panel) {
        panel.setParent(pnlView_);
        panel.setGeometry(0, 0, pnlView_->width(), pnlView_->height());
      },
      [this] { UpdateButtons(); });
  CForm::showEvent(event);
  // This is -1 when no step is enabled, and SetPageIndex then ignores it.
  const int first = steps_.NextEnabled(-1);
  // The first step shows even when loading the data fails; the error then
  // goes to the error box.
  vcl::Guard([this, first] {
    try {
      UpdateData(true);
    } catch (...) {
      // The error is rethrown after the page is shown, so that Guard can report it.
      SetPageIndex(first);
      throw;
    }
    SetPageIndex(first);
  });
}

void TCustomWizardForm::SetPageIndex(int index) {
  // Nothing happens for the same index or one outside the active steps, so no events fire in those
  // cases.
  if (index == pageIndex_ || index < 0 || index >= steps_.ActiveCount()) return;
  // OnPageLeaving fires only when a page was already shown.
  if (pageIndex_ >= 0 && OnPageLeaving) OnPageLeaving(this);
  pageIndex_ = index;
  steps_.ShowOnly(index);
  QWidget* panel = steps_.View(index)->Panel();
  // The panel takes the focus itself only if it accepts focus; FocusFirstField then moves it to
  // the first field.
  if (panel->isVisible() && panel->focusPolicy() != Qt::NoFocus) panel->setFocus();
  FocusFirstField(*panel);
  UpdateButtons();
  if (OnPageChanged) OnPageChanged(this);
}

bool TCustomWizardForm::CanLeavePage(int index) {
  bool allow = true;
  if (OnCanLeavePage) OnCanLeavePage(this, index, allow);
  return allow;
}

void TCustomWizardForm::UpdateButtons() {
  const int active = steps_.ActiveCount();
  // e.g. title "Setup" on index 1 of 3 active steps gives StepCaption("Setup", 2, 3); with fewer
  // than two steps only the title shows.
  SetCaption(active < 2 ? title_ : StepCaption(title_, pageIndex_ + 1, active));
  const bool finishShown = !(Options & woFinishHidden);
  btnFinish_->setVisible(finishShown);
  // Finish is enabled on the last step, or on any step with woFinishEnabled set.
  const bool finishEnabled = finishShown && ((Options & woFinishEnabled) || pageIndex_ == active - 1);
  btnFinish_->setEnabled(finishEnabled);
  btnFinish_->setDefault(finishEnabled);
  const int first = steps_.NextEnabled(-1);
  // Back needs an enabled step before the current one.
  btnBack_->setEnabled(!(Options & woBackDisabled) && first >= 0 && first < pageIndex_);
  // With 3 active steps on index 2, a shown Finish disables Next (2 < 2 fails). A hidden Finish
  // leaves Next enabled (2 < 3), and Next then runs Finish.
  const bool nextEnabled = pageIndex_ < (finishShown ? active - 1 : active);
  btnNext_->setEnabled(nextEnabled);
  btnNext_->setDefault(nextEnabled);
}

void TCustomWizardForm::Next() {
  // On or past the last active step, Next acts as Finish.
  if (pageIndex_ >= steps_.ActiveCount() - 1) return Finish();
  if (CanLeavePage(pageIndex_)) SetPageIndex(steps_.NextEnabled(pageIndex_));
}

void TCustomWizardForm::Back() {
  // SetPageIndex ignores a -1 from PreviousEnabled.
  if (pageIndex_ > 0) SetPageIndex(steps_.PreviousEnabled(pageIndex_));
}

void TCustomWizardForm::Finish() {
  // The page must allow leaving and OnCanFinish must agree before the data is stored.
  if (!CanLeavePage(pageIndex_)) return;
  bool allow = true;
  if (OnCanFinish) OnCanFinish(this, allow);
  if (!allow) return;
  UpdateData(false);
  if (OnFinish) OnFinish(this);
  SetModalResult(vcl::mrOk);
}

}  // namespace fw6
