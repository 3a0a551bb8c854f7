// The steps both framework-6 wizard forms turn their design-time tab sheets
// into: one panel per step, each with an Enabled flag, and the walk from one
// enabled step to the next.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTabWidget;
class QWidget;

namespace fw6 {

// One step: the panel taken from a tab sheet. Changing Enabled tells the form.
class CWizardView {
 public:
  CWizardView(QWidget* panel, std::function<void()> changed) : panel_(panel), changed_(std::move(changed)) {}
  QWidget* Panel() const { return panel_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

 private:
  QWidget* panel_;
  std::function<void()> changed_;
  bool enabled_ = true;
};

class CWizardSteps {
 public:
  // The first panel on each sheet of the page control (only the sheets whose
  // tab is visible, unless allSheets), made visible and handed to place.
  // Runs once: a form shown again keeps its steps.
  void Build(QTabWidget& pageControl, bool allSheets, const std::function<void(QWidget&)>& place,
             const std::function<void()>& changed);
  bool Built() const { return built_; }
  int Count() const { return int(views_.size()); }
  CWizardView* View(int index) const { return views_.at(size_t(index)).get(); }
  // The index of the last enabled step + 1; 0 when none is enabled.
  int ActiveCount() const;
  // The first enabled step after index, or -1.
  int NextEnabled(int index) const;
  // The last enabled step before index, or -1.
  int PreviousEnabled(int index) const;
  // Only this step's panel stays visible.
  void ShowOnly(int index) const;

 private:
  bool built_ = false;
  std::vector<std::unique_ptr<CWizardView>> views_;
};

// The focus walk of a step's panel: its edits and combo boxes whose tab order
// (their place among the panel's windowed children) matches a counter that
// counts up with each one that cannot take the focus; limit -1: no limit.
void FocusFirstField(QWidget& panel, int limit = -1);

// "%s: " and "Step %d of %d".
std::string StepCaption(const std::string& title, int step, int count);

}  // namespace fw6
