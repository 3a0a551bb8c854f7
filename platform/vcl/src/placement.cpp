/*
 * Converts between a form's geometry and state and a TWindowPlacement record, which holds the
 * restored rectangle as left, top, right and bottom edges plus a numeric show command. When a
 * saved rectangle is put back, it is first pulled onto a screen if it would otherwise be off every
 * screen.
 */
#include "vcl/placement.h"

#include <QGuiApplication>
#include <QScreen>

#include "vcl/form.h"

namespace vcl {

TWindowPlacement GetWindowPlacement(const TForm& form) {
  TWindowPlacement p;
  // normalGeometry is the restored rectangle of a maximized or minimized window. When it is not
  // valid, the current geometry is used instead.
  const QRect r = form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry();
  // Right and bottom are exclusive, so a window 100 wide at x 10 gives Left 10 and Right 110,
  // where QRect::right() would give 109.
  p.normal = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  switch (form.WindowState()) {
    case TWindowState::wsMinimized: p.showCmd = 2; break;  // SW_SHOWMINIMIZED
    case TWindowState::wsMaximized: p.showCmd = 3; break;  // SW_SHOWMAXIMIZED
    // Any other state, including normal, gives 1.
    default: p.showCmd = 1; break;
  }
  return p;
}

void SetWindowPlacement(TForm& form, const TWindowPlacement& p) {
  QRect r(p.normal.Left, p.normal.Top, p.normal.Right - p.normal.Left, p.normal.Bottom - p.normal.Top);
  // An empty or inverted saved rectangle keeps the form's current size at the saved position.
  if (r.width() <= 0 || r.height() <= 0) r.setSize(form.size());
  bool visible = false;
  for (QScreen* s : QGuiApplication::screens()) visible = visible || s->availableGeometry().intersects(r);
  // Only a rectangle that meets no screen's available area is moved. It is moved into the screen
  // under its centre, or else the primary screen, or else a fixed 1024 by 768 area at the origin.
  if (!visible) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Raising the upper bound to the area's left edge keeps clamp's upper bound from falling below
    // its lower when the window is wider than the area. For example, an area spanning 0..1919 with
    // a width of 800 turns a left of 3000 into 1119.
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
  }
  form.setGeometry(r);
}

}  // namespace vcl
