// An edit for one integer or floating-point number: range check with its
// messages, stepping by a spin button or the arrow keys, and an optional
// pop-up calculator. The newer framework compares within 0.000001 (the
// default), the older one exactly.
#pragma once
#include <string>

#include <QLineEdit>

#include "vcl/engines/number_rules.h"

class QToolButton;

namespace vcl {

class CSpinButton;

enum class TEditValue { edvInteger = 0, edvFloat = 1 };
enum class TNumberEditButtonKind { nbkSpin = 0, nbkCalculator = 1 };

class KuNumberEdit : public QLineEdit {
 public:
  explicit KuNumberEdit(QWidget* parent, bool tolerant = true);
  ~KuNumberEdit() override;

  // Read: a text that is not a number takes the focus and ends in a silent abort.
  double Value();
  void SetValue(double value);  // brought into the checked range first
  double MinValue() const { return rules_.min; }
  void SetMinValue(double value);
  double MaxValue() const { return rules_.max; }
  void SetMaxValue(double value);
  CheckRange GetCheckRange() const { return rules_.check; }
  void SetCheckRange(CheckRange check);
  TEditValue ValueType() const { return valueType_; }
  void SetValueType(TEditValue type);
  int Decimals() const { return decimals_; }
  void SetDecimals(int decimals);
  double Increment() const { return increment_; }
  void SetIncrement(double increment);
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool show);
  TNumberEditButtonKind ButtonKind() const { return buttonKind_; }
  void SetButtonKind(TNumberEditButtonKind kind);
  // Entering the edit with the keyboard selects its whole text.
  bool AutoSelect = true;
  // The least height that shows the text whole: the font's height, a
  // quarter of the smaller of the system font's and the edit font's heights,
  // four borders and 2; a smaller height is raised on each size change.
  int MinimumHeight() const;

  // The spin button or the calculator button.
  QWidget* Button() const { return button_; }

  // True when x passes the range check; otherwise the message is shown.
  bool ValidateRange(double x);
  // The text as Value; false (and Value 0) after its message.
  bool ParseText();
  bool IsValueValid();
  void UpdateText();
  virtual void StepUp();
  virtual void StepDown();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Error(const std::string& message);
  void BringIntoRange();
  bool AtLimit(double limit) const;
  void PlaceButton();
  void ShowCalculator();
  bool AcceptsCharacter(QChar c) const;

  NumberRules rules_;
  double value_ = 0;
  double increment_ = 1;
  int decimals_ = 0;
  TEditValue valueType_ = TEditValue::edvInteger;
  TNumberEditButtonKind buttonKind_ = TNumberEditButtonKind::nbkSpin;
  bool showButton_ = true;
  bool checkingExit_ = false;
  QWidget* button_ = nullptr;
  static constexpr int kButtonWidth = 16, kButtonHeight = 22;
};

}  // namespace vcl
