// The wizard form base on CForm (unit KuFWizard): the panels of the hidden
// design-time page control become the steps of a wizard with Back, Next and
// Finish and a step counter in the caption. A program derives its wizard,
// adds one tab sheet per step (AddTabSheet) and puts one panel on each.
#pragma once
#include <functional>
#include <string>

#include "framework6/vcl/forms.h"
#include "framework6/vcl/wizard_steps.h"
#include "vcl/controls.h"

class QLabel;
class QTabWidget;

namespace fw6 {

class TCustomWizardForm : public CForm {
  DELPHI_CLASS(TCustomWizardForm, CForm)

 public:
  // Option bits.
  static constexpr int woBackDisabled = 1, woFinishEnabled = 2, woFinishHidden = 4;

  explicit TCustomWizardForm(TComponent* owner, const std::string& className = "TCustomWizardForm",
                             const std::string& caption = "Wizard");

  // Loads the button glyphs.
  void AfterConstruction() override;

  std::string Title() const { return title_; }
  // Stores the title and makes it the caption.
  void SetTitle(const std::string& title);
  int Options = 0;
  int PageIndex() const { return pageIndex_; }
  const CWizardSteps& Steps() const { return steps_; }
  CWizardView* View(int index) const { return steps_.View(index); }

  std::function<void(TCustomWizardForm* sender)> OnPageChanged;
  std::function<void(TCustomWizardForm* sender)> OnPageLeaving;
  std::function<void(TCustomWizardForm* sender, int pageIndex, bool& allow)> OnCanLeavePage;
  std::function<void(TCustomWizardForm* sender, bool& allow)> OnCanFinish;
  std::function<void(TCustomWizardForm* sender)> OnFinish;

  // A new sheet of the hidden page control; its first panel becomes a step.
  QWidget* AddTabSheet(const std::string& name, bool tabVisible = true);
  QLabel& Logo() const { return *imgLogo_; }
  // Modal; true when it finished (OK).
  bool Execute() { return ShowModal() == vcl::mrOk; }

  virtual void SetPageIndex(int index);
  virtual bool CanLeavePage(int index);
  // Moves the wizard's data into the steps (load) or out of them.
  virtual void UpdateData(bool /*load*/) {}

  void Next();
  void Back();
  void Finish();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();
  std::string title_;
  int pageIndex_ = -1;
  CWizardSteps steps_;
  QWidget* pnlView_;
  QWidget* pnlLogo_;
  QLabel* imgLogo_;
  QTabWidget* pageControl_;
  vcl::TButton* btnBack_;
  vcl::TButton* btnNext_;
  vcl::TButton* btnFinish_;
};

}  // namespace fw6
