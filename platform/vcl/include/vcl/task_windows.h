// The run time's task-window disabling for boxes that do not wait: while one
// is up, the program's other windows take no input (Qt's application
// modality); the list remembers which windows were shut out.
#pragma once
#include <vector>

#include <QPointer>
#include <QWidget>

namespace vcl {

class TTaskWindows {
 public:
  // Shuts out every other visible top-level window and shows box without
  // waiting; does nothing while already active.
  void Disable(QWidget& box);
  // Lets the windows in again and hides box; does nothing unless active.
  void Enable(QWidget& box);
  bool Active() const { return active_; }
  const std::vector<QPointer<QWidget>>& Disabled() const { return disabled_; }

 private:
  bool active_ = false;
  std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace vcl
