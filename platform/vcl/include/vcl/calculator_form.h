// A small four-function calculator with power, percent and reciprocal, on its
// own display or on the text of an attached number edit, which opens it as a
// borderless pop-up under itself.
#pragma once
#include <map>
#include <string>

#include <QPointer>

#include "vcl/engines/calculator.h"
#include "vcl/form.h"

class QLineEdit;
class QStyle;
class QToolButton;
class QWidget;

namespace vcl {

class TCalculatorForm : public TForm {
 public:
  TCalculatorForm();
  ~TCalculatorForm() override;

  // Attaches an edit as the display (null: the own display), then clears.
  void SetEdit(QLineEdit* edit);
  QLineEdit* Edit() const { return edit_; }
  bool PopupMode() const { return popup_; }
  void SetPopupMode(bool popup);
  // The window the pop-up belongs to (null: none): it pops up as that
  // window's child, so the window's modality lets its clicks and keys through.
  void SetOwner(QWidget* owner);
  const CalculatorEngine& Engine() const { return engine_; }
  // The button of a caption ("7", "+", "1/x", "Back", "Clear", "=").
  QToolButton* ButtonOf(const std::string& caption) const;
  void Clear();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QToolButton* AddButton(QWidget* panel, const char* name, const std::string& caption, int row, int column, int span = 1);
  QLineEdit* Display() const;
  // Runs an engine step on the display's text and writes the result back.
  template <class F>
  void Step(F step);
  void Clicked(const std::string& caption);
  void Equals();
  // The display control's caret, hidden while the calculator is up.
  void HideCaret();
  void ShowCaret();

  CalculatorEngine engine_;
  QWidget* displayPanel_;
  QLineEdit* ownDisplay_;
  QWidget* buttonPanel_;
  TAction* enterAction_;
  QStyle* noCaret_;
  QPointer<QLineEdit> caretHidden_;
  QStyle* styleBeforeHidden_ = nullptr;
  QPointer<QLineEdit> edit_;
  bool popup_ = false;
  int designHeight_ = 0;
  std::map<std::string, QToolButton*> buttons_;
};

}  // namespace vcl
