/*
 * Builds a two-part spin control: CSpinButton stacks an up and a down CTimerSpeedButton and
 * forwards their clicks to OnUpClick and OnDownClick. A CTimerSpeedButton runs its click handler
 * through Guard on a normal click. With RepeatWhileHeld it also runs the handler from a timer
 * while the button is held down, first after FirstRepeat and then every NextRepeats. CSpinButton
 * keeps the half that takes keys in focused_ and marks that half with DrawFocus while the control
 * has focus. Pressing a half moves keyboard focus to focusControl_ if it can take it, or else to
 * the spin control.
 */
#include "vcl/spin_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include "vcl/guard.h"

namespace vcl {

CTimerSpeedButton::CTimerSpeedButton(QWidget* parent) : QToolButton(parent) {
  // The halves never take focus themselves. The parent owns focus and draws it on one half.
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
  // A normal click fires Click once; repeats come only from the timer.
  connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void CTimerSpeedButton::SetFlags(int flags) {
  flags_ = flags;
  update();
}

void CTimerSpeedButton::Click() {
  // Guard's result is ignored here, whereas in Tick a false result stops the repeat.
  if (onClick_) Guard(onClick_);
}

bool CTimerSpeedButton::RepeatActive() const { return repeat_ && repeat_->isActive(); }
int CTimerSpeedButton::RepeatInterval() const { return repeat_ ? repeat_->interval() : 0; }
void CTimerSpeedButton::FireRepeat() {
  // Does nothing when no repeat is running.
  if (RepeatActive()) Tick();
}

void CTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
  QToolButton::mousePressEvent(event);
  // The press handler runs before repeating starts, and CSpinButton uses it to move focus.
  if (event->button() == Qt::LeftButton && onPress_) Guard(onPress_);
  if (flags_ & RepeatWhileHeld) {
    // The timer is made on the first press and reused, and each press restarts it with the first
    // delay.
    if (!repeat_) {
      repeat_ = new QTimer(this);
      connect(repeat_, &QTimer::timeout, this, [this] { Tick(); });
    }
    repeat_->setInterval(FirstRepeat);
    repeat_->start();
  }
}

void CTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  QToolButton::mouseReleaseEvent(event);
  // Release stops repeating; the clicked signal then supplies the single click.
  if (repeat_) repeat_->stop();
}

void CTimerSpeedButton::Tick() {
  // After the first tick the interval becomes NextRepeats. When the button is not down, the tick
  // does nothing and the timer keeps running until release; a false result from Guard stops it.
  repeat_->setInterval(NextRepeats);
  if (!isDown()) return;
  if (onClick_ && !Guard(onClick_)) repeat_->stop();
}

void CTimerSpeedButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (!(flags_ & DrawFocus)) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // The focus rectangle is inset 3 pixels and moves down one pixel while the button is pressed.
  option.rect = rect().adjusted(3, 3, -3, -3);
  if (isDown()) option.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  up_ = new CTimerSpeedButton(this);
  up_->setObjectName("UpButton");
  down_ = new CTimerSpeedButton(this);
  down_->setObjectName("DownButton");
  for (CTimerSpeedButton* b : {up_, down_}) {
    b->SetFlags(CTimerSpeedButton::RepeatWhileHeld);
    // Both halves repeat while held and report presses, so focus moves as soon as a half is
    // pressed.
    b->SetPressHandler([this, b] { Pressed(b); });
  }
  up_->SetClickHandler([this] {
    if (OnUpClick) OnUpClick(this);
  });
  down_->SetClickHandler([this] {
    if (OnDownClick) OnDownClick(this);
  });
  // Empty glyphs give each half the style's arrow.
  SetUpGlyph({});
  SetDownGlyph({});
  focused_ = up_;
  resize(20, 25);
  Layout();
}

void CSpinButton::SetGlyph(CTimerSpeedButton* button, const QPixmap& glyph, Qt::ArrowType arrow, int& numGlyphs) {
  // A null glyph falls back to the arrow and sets the glyph count to 1; a real glyph leaves the
  // count as it was.
  if (glyph.isNull()) {
    button->setIcon({});
    button->setArrowType(arrow);  // the default arrow, drawn by the style
    numGlyphs = 1;
  } else {
    button->setArrowType(Qt::NoArrow);
    button->setIcon(glyph);
  }
  button->update();
}

void CSpinButton::SetUpGlyph(const QPixmap& glyph) { SetGlyph(up_, glyph, Qt::UpArrow, upNumGlyphs_); }
void CSpinButton::SetDownGlyph(const QPixmap& glyph) { SetGlyph(down_, glyph, Qt::DownArrow, downNumGlyphs_); }

void CSpinButton::SetBounds(int left, int top, int width, int height) {
  // Width is kept at 15 or more. resizeEvent enforces the same floor by resizing again, and the
  // resulting resize event lays out the halves.
  setGeometry(left, top, std::max(width, 15), height);
  Layout();
}

void CSpinButton::resizeEvent(QResizeEvent*) {
  if (width() < 15) {
    resize(15, height());
    return;
  }
  Layout();
}

void CSpinButton::Layout() {
  // The up half gets the smaller half of an odd height: a height of 25 gives 12 for up and 13 for
  // down.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

void CSpinButton::SetFocusedButton(CTimerSpeedButton* button) {
  // The DrawFocus mark moves only while the control has focus, so at most one half shows it.
  if (button == focused_ || !isVisible() || !isEnabled()) return;
  const bool marked = hasFocus();
  if (marked) focused_->SetFlags(focused_->Flags() & ~CTimerSpeedButton::DrawFocus);
  focused_ = button;
  if (marked) focused_->SetFlags(focused_->Flags() | CTimerSpeedButton::DrawFocus);
}

void CSpinButton::Pressed(CTimerSpeedButton* button) {
  SetFocusedButton(button);
  QWidget* target = focusControl_;
  // The pressed half becomes focused_ first, whichever widget ends up with keyboard focus.
  if (target && target->isVisible() && target->isEnabled() && target->focusPolicy() != Qt::NoFocus) {
    if (!target->hasFocus()) target->setFocus(Qt::MouseFocusReason);
  } else if (isVisible() && isEnabled() && !hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
}

void CSpinButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Space clicks the focused half, while each arrow key first moves focus to its own half. Other
    // keys go to QWidget, which ignores them.
    case Qt::Key_Space: focused_->Click(); break;
    case Qt::Key_Up:
      SetFocusedButton(up_);
      up_->Click();
      break;
    case Qt::Key_Down:
      SetFocusedButton(down_);
      down_->Click();
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void CSpinButton::focusInEvent(QFocusEvent* event) {
  // Focus in marks the current half, and focus out unmarks it.
  focused_->SetFlags(focused_->Flags() | CTimerSpeedButton::DrawFocus);
  QWidget::focusInEvent(event);
}

void CSpinButton::focusOutEvent(QFocusEvent* event) {
  focused_->SetFlags(focused_->Flags() & ~CTimerSpeedButton::DrawFocus);
  QWidget::focusOutEvent(event);
}

}  // namespace vcl
