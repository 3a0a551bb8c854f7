// The VCL controls on Qt widgets: every control is a Qt child whose
// objectName is its name in the form's design, and implements the run time's
// control interfaces (delphi/form_host.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include "delphi/form_host.h"

namespace vcl {

// The cursors the run time sets.
inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;
inline constexpr int crAppStart = -19;  // arrow with hourglass

// IControlHost over any widget class W.
template <class W>
class TControlOf : public W, public virtual delphi::IControlHost {
 public:
  using W::W;
  void SetLeft(int value) override { W::move(value, W::y()); }
  void SetTop(int value) override { W::move(W::x(), value); }
  void SetWidth(int value) override { W::resize(value, W::height()); }
  void SetHeight(int value) override { W::resize(W::width(), value); }
  bool Showing() const override { return W::isVisible(); }
  bool CanFocus() const override { return W::isEnabled() && W::isVisible() && W::focusPolicy() != Qt::NoFocus; }
  void SetFocus() override { W::setFocus(Qt::OtherFocusReason); }
  // In a window that is not active (offscreen, or a click by the program) the
  // focus goes to the control as soon as the window becomes active.
  bool Focused() const override {
    return W::hasFocus() || (!W::isActiveWindow() && W::window()->focusWidget() == this);
  }
  void SetCursor(int cursor) override {
    if (cursor == crDefault)
      W::unsetCursor();
    else
      W::setCursor(cursor == crHourGlass ? Qt::WaitCursor : cursor == crAppStart ? Qt::BusyCursor : Qt::ArrowCursor);
  }
  std::vector<delphi::IControlHost*> Children() const override {
    std::vector<delphi::IControlHost*> result;
    for (QWidget* child : W::template findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* control = dynamic_cast<delphi::IControlHost*>(child)) result.push_back(control);
    return result;
  }
};

// A push button, or a bit button of a kind (with its glyph). A click first
// hands the button's modal result to its form, then runs the click handler.
class TButton : public TControlOf<QPushButton>, public virtual delphi::IButtonHost {
 public:
  TButton(QWidget* parent, const std::string& name, const std::string& caption, int modalResult = 0,
          delphi::TBitBtnKind kind = delphi::TBitBtnKind::bkCustom, bool bitButton = false);

  int ModalResult() const override { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool IsBitButton() const override { return bitButton_; }
  delphi::TBitBtnKind Kind() const override { return kind_; }
  // A Cancel button is clicked by Escape, unless a control of its form takes
  // the key itself.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool cancel) { cancel_ = cancel; }
  bool HasClickHandler() const override { return bool(click_); }
  void SetClickHandler(std::function<void()> handler) override { click_ = std::move(handler); }
  // The glyphs are the style's standard pixmaps.
  bool LoadGlyph(const std::string& resourceName) override;

 private:
  void Clicked();
  int modalResult_;
  delphi::TBitBtnKind kind_;
  bool bitButton_;
  bool cancel_ = false;
  std::function<void()> click_;
};

// An action of the form's action list.
class TAction : public QAction, public delphi::IActionHost {
 public:
  TAction(QObject* parent, const std::string& name, const std::string& caption = {});
  std::string Name() const override;
  bool HasExecuteHandler() const override { return bool(execute_); }
  void SetExecuteHandler(std::function<void()> handler) override { execute_ = std::move(handler); }
  // Runs the handler (guarded), as a shortcut or menu item does.
  void Execute();

 private:
  std::function<void()> execute_;
};

// Measures text in a widget's font.
class TCanvas : public delphi::ICanvasHost {
 public:
  explicit TCanvas(const QWidget& widget) : metrics_(widget.font()) {}
  int TextWidth(const std::string& text) const override;

 private:
  QFontMetrics metrics_;
};

}  // namespace vcl
