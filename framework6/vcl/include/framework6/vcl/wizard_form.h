// The wizard dialog base on CDialog (unit KuWizard): the panels of every
// tab sheet of the hidden design-time page control become the steps, placed
// right of the image panel; Next reads "&Finish" on the last step. With the
// step history on, Back returns to the step the user came from.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework6/vcl/vcl_dialogs.h"
#include "framework6/vcl/wizard_steps.h"
#include "vcl/controls.h"

class QLabel;
class QTabWidget;

namespace fw6 {

class TWizardForm : public CDialog {
  DELPHI_CLASS(TWizardForm, CDialog)

 public:
  // Option bits.
  static constexpr int woBackDisabled = 1, woStepHistory = 2;

  explicit TWizardForm(TComponent* owner, const std::string& className = "TWizardForm",
                       const std::string& caption = "Wizard");

  int Options = 0;
  int Step() const { return step_; }
  // The active count - 1.
  int LastStep() const { return steps_.ActiveCount() - 1; }
  const CWizardSteps& Steps() const { return steps_; }
  CWizardView* View(int index) const { return steps_.View(index); }
  const std::vector<int>& StepHistory() const { return history_; }
  std::function<void(TWizardForm* sender)> OnStepChanged;
  std::function<void(TWizardForm* sender)> OnFinish;

  // A new sheet of the hidden page control; its first panel becomes a step.
  QWidget* AddTabSheet(const std::string& name, bool tabVisible = true);
  QLabel& Image() const { return *image_; }

  virtual void SetStep(int index);
  virtual bool CanLeaveStep(int /*index*/) { return true; }
  void Next();
  void Back();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void AfterShow() override { UpdateCaptionAndButtons(); }

 private:
  void UpdateCaptionAndButtons();
  int step_ = -1;
  std::vector<int> history_;
  CWizardSteps steps_;
  QWidget* pImage_;
  QLabel* image_;
  QWidget* separator_;
  QTabWidget* pageControl_;
  vcl::TButton* back_;
  vcl::TButton* next_;
  vcl::TButton* cancel_;
};

}  // namespace fw6
