// Boxes and modal forms open in front of the window that opens them, as a
// Windows box does in front of its owner.
#pragma once

class QWidget;

namespace vcl {

// The window that opens `window` now: the modal window on top, else the
// active window; null when there is none (or it is `window` itself).
QWidget* OwnerWindow(const QWidget& window);

// Makes the hidden `window` its owner's transient, which window managers keep
// above the owner, and lets it stay on top while the owner does (a window
// that stays on top is above every other). Call it before showing.
void PlaceInFrontOfOwner(QWidget& window);

}  // namespace vcl
