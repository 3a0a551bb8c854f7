/*
 * TWizardForm is a fixed-size wizard dialog with an image panel on the left, a separator line, a
 * hidden tab widget and Help, Back, Next and Cancel buttons. The designer puts each step's panel
 * on a tab sheet. On the first programmatic show, steps_ lifts those panels out of the hidden tabs
 * onto the form's right-hand area. After that, step_ and the optional history_ decide which single
 * panel is visible. UpdateCaptionAndButtons keeps the "Step n of m" caption, the Back state and
 * the Next or Finish label in line with step_. Next on the last step ends the dialog with mrOk.
 */
#include "framework6/vcl/wizard_form.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <algorithm>

#include "framework6/vcl/vcl_utils.h"
#include "vcl/text.h"

namespace fw6 {

TWizardForm::TWizardForm(TComponent* owner, const std::string& className, const std::string& caption)
    : CDialog(owner, className, caption) {
  // The child geometry below is absolute and assumes this 480 by 340 client size; the buttons sit
  // in the row under the separator at y 294.
  setFixedSize(480, 340);
  SetRunAfterShow(true);
  pImage_ = new QWidget(this);
  pImage_->setObjectName("P_Image");
  pImage_->setGeometry(8, 8, 130, 276);
  pImage_->setAutoFillBackground(true);
  pImage_->setBackgroundRole(QPalette::Button);
  image_ = new QLabel(pImage_);
  image_->setObjectName("Image1");
  image_->setAlignment(Qt::AlignCenter);
  image_->setGeometry(0, 0, 130, 276);
  separator_ = new QFrame(this);
  separator_->setObjectName("P_Separator");
  static_cast<QFrame*>(separator_)->setFrameShape(QFrame::HLine);
  static_cast<QFrame*>(separator_)->setFrameShadow(QFrame::Sunken);
  separator_->setGeometry(8, 294, 464, 2);
  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName("PageControl1");
  // The tab widget only holds the designed sheets; their panels are moved onto the form when it is
  // first shown.
  pageControl_->hide();
  auto* help = new vcl::TButton(this, "BB_Help", "&Help", vcl::mrNone, delphi::TBitBtnKind::bkHelp, true);
  help->setGeometry(8, 306, 75, 25);
  back_ = new vcl::TButton(this, "BB_Back", "< &Back");
  back_->setGeometry(232, 306, 75, 25);
  back_->SetClickHandler([this] { Back(); });
  next_ = new vcl::TButton(this, "BB_Next", "&Next >");
  next_->setGeometry(309, 306, 75, 25);
  next_->setDefault(true);
  next_->SetClickHandler([this] { Next(); });
  cancel_ = new vcl::TButton(this, "BB_Cancel", "Cancel", vcl::mrCancel, delphi::TBitBtnKind::bkCancel, true);
  cancel_->setGeometry(397, 306, 75, 25);
}

// Every sheet becomes a step regardless of tabVisible, because showEvent builds with allSheets set
// to true. The caller must make the step's panel the sheet's first direct child.
QWidget* TWizardForm::AddTabSheet(const std::string& name, bool tabVisible) {
  auto* sheet = new QWidget;
  sheet->setObjectName(vcl::ToQt(name));
  const int index = pageControl_->addTab(sheet, vcl::ToQt(name));
  pageControl_->setTabVisible(index, tabVisible);
  return sheet;
}

// Shows from the window system, such as restoring a minimised window, skip the step set-up; Build
// also returns at once after its first run. Each panel is placed right of the image: left = 130 +
// 2*8 = 146, width = 480 - 146 - 8 = 326, height = 294 - 20 = 274.
void TWizardForm::showEvent(QShowEvent* event) {
  if (event->spontaneous()) return CDialog::showEvent(event);
  steps_.Build(
      *pageControl_, true,
      [this](QWidget& panel) {
        panel.setParent(this);
        const int left = pImage_->width() + 2 * pImage_->x();
        panel.setGeometry(left, 10, width() - left - pImage_->x(), separator_->y() - 20);
      },
      [this] { UpdateCaptionAndButtons(); });
  SetStep(0);
  CDialog::showEvent(event);
  // Runs again after the base show so the caption and buttons are right even when SetStep(0)
  // returned early because step 0 was already current.
  UpdateCaptionAndButtons();
}

// Puts back the designed caption without the step suffix, so the next show starts from a clean
// title.
void TWizardForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) SetCaption(DesignedCaption());
  CDialog::hideEvent(event);
}

// Requests for the current step or out of range are ignored, including the -1 that NextEnabled or
// PreviousEnabled return when no enabled step exists. With a limit of 0, FocusFirstField tries
// only the panel's first child.
void TWizardForm::SetStep(int index) {
  if (index == step_ || index < 0 || index > LastStep()) return;
  step_ = index;
  steps_.ShowOnly(index);
  QWidget* panel = steps_.View(index)->Panel();
  if (panel->isVisible() && panel->focusPolicy() != Qt::NoFocus) panel->setFocus();
  FocusFirstField(*panel, 0);
  UpdateCaptionAndButtons();
  if (OnStepChanged) OnStepChanged(this);
}

// With step_ 1 and LastStep() 3 the caption reads "Title: Step 2 of 4". Back stays disabled on the
// first step or under woBackDisabled, and the last step turns Next into Finish.
void TWizardForm::UpdateCaptionAndButtons() {
  SetCaption(StepCaption(DesignedCaption(), step_ + 1, LastStep() + 1));
  back_->setEnabled(!(Options & woBackDisabled) && step_ > 0);
  next_->setEnabled(true);
  cancel_->setEnabled(true);
  next_->setText(step_ >= LastStep() ? "&Finish" : "&Next >");
}

// On the last step the modal result is first reset to mrNone, so a step that refuses to be left
// keeps the dialog open. Data is then taken with UpdateData(false) before mrOk is set. Under
// woStepHistory each step that is left is recorded once.
void TWizardForm::Next() {
  if (step_ >= LastStep()) {
    SetModalResult(vcl::mrNone);
    if (!CanLeaveStep(step_)) return;
    UpdateData(false);
    SetModalResult(vcl::mrOk);
    if (OnFinish) OnFinish(this);
    return;
  }
  if (!CanLeaveStep(step_)) return;
  if ((Options & woStepHistory) && std::find(history_.begin(), history_.end(), step_) == history_.end())
    history_.push_back(step_);
  SetStep(steps_.NextEnabled(step_));
}

// With history [0, 2] on step 4, step_ becomes 3, and the search strictly below 3 returns step 2
// if it is enabled. step_ is changed before SetStep, so SetStep does not treat the target as the
// current step.
void TWizardForm::Back() {
  if (step_ == 0) return;
  if ((Options & woStepHistory) && !history_.empty()) {
    step_ = history_.back() + 1;  // not shown: the walk below lands on the recorded step
    history_.pop_back();
  }
  SetStep(steps_.PreviousEnabled(step_));
}

}  // namespace fw6
