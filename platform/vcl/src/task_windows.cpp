/*
 * Shows a box as an application-modal window in front of its owner and hides it again. active_
 * makes a repeated Disable or Enable a no-op until the other one is called. Disable records the
 * other visible top-level windows in disabled_, and Enable empties that list.
 */
#include "vcl/task_windows.h"

#include <QApplication>

#include "vcl/owner_window.h"

namespace vcl {

void TTaskWindows::Disable(QWidget& box) {
  if (active_) return;
  active_ = true;
  disabled_.clear();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &box && w->isVisible()) disabled_.emplace_back(w);
  PlaceInFrontOfOwner(box);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
}

void TTaskWindows::Enable(QWidget& box) {
  if (!active_) return;
  active_ = false;
  disabled_.clear();
  // The box is hidden before its modality is reset to non-modal.
  box.hide();
  box.setWindowModality(Qt::NonModal);
}

}  // namespace vcl
