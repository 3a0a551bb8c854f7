#include "vcl/owner_window.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace vcl {

namespace {

// Set on a window that stays on top only for its owner's sake, so that it
// no longer does when a later owner does not.
constexpr char kOnTopForOwner[] = "vclOnTopForOwner";

}  // namespace

QWidget* OwnerWindow(const QWidget& window) {
  for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
    if (candidate) candidate = candidate->window();
    if (candidate && candidate != &window && candidate->isVisible()) return candidate;
  }
  return nullptr;
}

void PlaceInFrontOfOwner(QWidget& window) {
  if (window.isVisible()) return;  // its flags change only while it is hidden
  QWidget* owner = OwnerWindow(window);
  const bool ownerOnTop = owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (ownerOnTop && !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window.setProperty(kOnTopForOwner, true);
  } else if (!ownerOnTop && window.property(kOnTopForOwner).toBool()) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    window.setProperty(kOnTopForOwner, false);
  }
  window.winId();  // the native window the transient parent belongs to
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

}  // namespace vcl
