// The owner-drawn popup menu of commands: its own items are drawn from x = 48
// (highlighted when selected), a side bar with the vertical logo and a silver
// line fills the left edge; separators and submenus keep the platform's look.
#pragma once
#include <QMenu>

namespace sparlo_config {

class TPelnorConfigPopupMenu : public QMenu {
 public:
  explicit TPelnorConfigPopupMenu(QWidget* parent);

  static constexpr int kItemLeft = 48;   // where an item's fill and caption start
  static constexpr int kBarWidth = 38;   // the side bar, with the silver line at its right edge
  static constexpr int kExitWidth = 180;  // the measured width of the Exit item

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void MyDrawBar(QPainter& painter);
};

}  // namespace sparlo_config
