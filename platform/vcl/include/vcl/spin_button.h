// Two stacked arrow buttons that repeat while held: the first repeat after
// 400 ms, then every 100 ms; the release clicks once more. The number edit
// embeds one as its step button; both framework generations use it.
#pragma once
#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QTimer;

namespace vcl {

class CTimerSpeedButton : public QToolButton {
 public:
  static constexpr int DrawFocus = 1;      // flag bit 0
  static constexpr int RepeatWhileHeld = 2;  // flag bit 1
  static constexpr int FirstRepeat = 400, NextRepeats = 100;

  explicit CTimerSpeedButton(QWidget* parent);
  int Flags() const { return flags_; }
  void SetFlags(int flags);
  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  void SetPressHandler(std::function<void()> handler) { onPress_ = std::move(handler); }
  // Runs the click handler (guarded), as a press's release or a repeat does.
  void Click();

  // The repeat timer, for tests that drive the ticks.
  bool RepeatActive() const;
  int RepeatInterval() const;
  void FireRepeat();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Tick();
  int flags_ = 0;
  QTimer* repeat_ = nullptr;  // made on the first press
  std::function<void()> onClick_, onPress_;
};

class CSpinButton : public QWidget {
 public:
  explicit CSpinButton(QWidget* parent);

  CTimerSpeedButton* UpButton() const { return up_; }
  CTimerSpeedButton* DownButton() const { return down_; }
  CTimerSpeedButton* FocusedButton() const { return focused_; }
  void SetFocusedButton(CTimerSpeedButton* button);

  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control) { focusControl_ = control; }  // cleared when it goes

  std::function<void(CSpinButton*)> OnUpClick, OnDownClick;

  // A null pixmap loads the default arrow and sets the glyph count to 1.
  void SetUpGlyph(const QPixmap& glyph);
  void SetDownGlyph(const QPixmap& glyph);
  int UpNumGlyphs() const { return upNumGlyphs_; }
  int DownNumGlyphs() const { return downNumGlyphs_; }
  void SetUpNumGlyphs(int n) { upNumGlyphs_ = n; }
  void SetDownNumGlyphs(int n) { downNumGlyphs_ = n; }

  // At least 15 pixels wide; the up button takes the top half (rounded down).
  void SetBounds(int left, int top, int width, int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Layout();
  void Pressed(CTimerSpeedButton* button);
  void SetGlyph(CTimerSpeedButton* button, const QPixmap& glyph, Qt::ArrowType arrow, int& numGlyphs);
  CTimerSpeedButton* up_;
  CTimerSpeedButton* down_;
  CTimerSpeedButton* focused_;
  QPointer<QWidget> focusControl_;
  int upNumGlyphs_ = 1, downNumGlyphs_ = 1;
};

}  // namespace vcl
