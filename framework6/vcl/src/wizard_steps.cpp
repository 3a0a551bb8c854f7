/*
 * CWizardSteps collects the step panels from a tab widget once and owns one CWizardView per panel.
 * Each view carries an enabled flag and a change callback. The navigation queries skip disabled
 * steps and answer -1 when none is found. FocusFirstField and StepCaption are free helpers for the
 * wizard form.
 */
#include "framework6/vcl/wizard_steps.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "delphi/format.h"

namespace fw6 {

// The change callback fires on every call, even when the flag does not change.
void CWizardView::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (changed_) changed_();
}

// Only the first direct child of each sheet becomes a step, and sheets without children are
// skipped, so step indices can differ from tab indices. Calls after the first do nothing.
void CWizardSteps::Build(QTabWidget& pageControl, bool allSheets, const std::function<void(QWidget&)>& place,
                         const std::function<void()>& changed) {
  if (built_) return;
  built_ = true;
  // Collect first: moving a panel changes nothing in the sheets' order.
  std::vector<QWidget*> panels;
  for (int i = 0; i < pageControl.count(); ++i) {
    if (!allSheets && !pageControl.isTabVisible(i)) continue;
    const auto children = pageControl.widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (!children.isEmpty()) panels.push_back(children.first());
  }
  for (QWidget* panel : panels) {
    place(*panel);
    panel->setVisible(true);
    views_.push_back(std::make_unique<CWizardView>(panel, changed));
  }
}

// Returns the position after the last enabled step, so earlier disabled steps still count: flags
// [on, off, on, off] give 3.
int CWizardSteps::ActiveCount() const {
  for (int i = Count() - 1; i >= 0; --i)
    if (views_[size_t(i)]->Enabled()) return i + 1;
  return 0;
}

// Searches strictly after index; an index below -1 is clamped so the search starts at 0.
int CWizardSteps::NextEnabled(int index) const {
  for (int i = std::max(index + 1, 0); i < Count(); ++i)
    if (views_[size_t(i)]->Enabled()) return i;
  return -1;
}

// Searches strictly below index, clamped to Count(); for example PreviousEnabled(0) is always -1.
int CWizardSteps::PreviousEnabled(int index) const {
  for (int i = std::min(index, Count()) - 1; i >= 0; --i)
    if (views_[size_t(i)]->Enabled()) return i;
  return -1;
}

void CWizardSteps::ShowOnly(int index) const {
  for (int i = 0; i < Count(); ++i) views_[size_t(i)]->Panel()->setVisible(i == index);
}

// Tab order here means the order of direct children. An edit or combo box is tried only when its
// position equals counter, and counter grows only after such a try fails. If the first child is a
// label, no field gets focus. A negative limit sets no bound.
void FocusFirstField(QWidget& panel, int limit) {
  int counter = 0;
  int tabOrder = 0;
  for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int order = tabOrder++;
    if (!qobject_cast<QLineEdit*>(child) && !qobject_cast<QComboBox*>(child)) continue;
    if (order != counter) continue;
    if (child->isEnabled() && child->focusPolicy() != Qt::NoFocus) {
      child->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (limit >= 0 && counter >= limit) return;
    ++counter;
  }
}

// ("Setup", 2, 5) gives "Setup: Step 2 of 5".
std::string StepCaption(const std::string& title, int step, int count) {
  return delphi::Format("%s: ", title) + delphi::Format("Step %d of %d", step, count);
}

}  // namespace fw6
