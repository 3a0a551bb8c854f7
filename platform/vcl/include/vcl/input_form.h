// The input forms of both framework generations. The input form asks for one
// or more values, each a field of a prompt label and a control that the
// generation's input handler makes; the combo-input form asks for one value
// from a combo box and optionally a second free text. Each generation's
// dialog form owns a view built on itself and names its controls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/form.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vcl {

struct TInputNames {
  const char* inputPanel;
  const char* buttonPanel;
  const char* ok;
  const char* cancel;
};

class TInputView {
 public:
  TInputView(TForm& form, const TInputNames& names);

  // Options: bit 0 shows the prompt, bit 1 the buttons (with one field only).
  static constexpr std::uint8_t ioShowPrompt = 1, ioShowButtons = 2;
  std::uint8_t Options = ioShowPrompt | ioShowButtons;

  // Frees the old labels (the old controls are their handlers' to free) and
  // gives each new control a prompt label "Enter a value" above it.
  void SetFields(const std::vector<QWidget*>& controls);
  int Count() const { return int(controls_.size()); }
  QWidget* Panel() const { return panel_; }
  QWidget* Control(int index) const;
  QLabel* Label(int index) const;
  // The fields 48 pixels apart; one field alone shows its label and the
  // buttons by Options, and without both the control is all the form shows.
  void Layout();
  bool ButtonsShown() const;

  // Validates the fields in order; the first failure gets the focus and its
  // message in showError (none for a silent abort). True when all passed.
  bool ValidateFields(const std::function<void(int index)>& validate,
                      const std::function<void(const std::string& message)>& showError);

 private:
  TForm& form_;
  QWidget* panel_;
  QWidget* buttons_;
  std::vector<QLabel*> labels_;
  std::vector<QWidget*> controls_;
  bool inLayout_ = false;
};

struct TComboInputNames {
  const char* prompt;
  const char* values;
  const char* ok;
  const char* cancel;
  const char* panel2;
  const char* prompt2;
  const char* value2;
};

class TComboInputView {
 public:
  TComboInputView(TForm& form, const TComboInputNames& names);
  std::string Prompt() const;
  void SetPrompt(const std::string& text);
  // The combo box's list as lines.
  std::vector<std::string> Items() const;
  void SetItems(const std::vector<std::string>& items);
  // True: only the list's items can be chosen; false: free text too.
  bool ListOnly() const;
  void SetListOnly(bool listOnly);
  // List-only: the item equal to value, or none; otherwise the text.
  std::string Value() const;
  void SetValue(const std::string& value);
  // Shows or hides the second value's panel, the form growing or shrinking by it.
  bool SecondVisible() const;
  void SetSecondVisible(bool visible);
  std::string Prompt2() const;
  void SetPrompt2(const std::string& text);
  std::string Value2() const;
  void SetValue2(const std::string& text);
  QComboBox& Combo() const { return *combo_; }

 private:
  void PlaceButtons();

  TForm& form_;
  QLabel* prompt_;
  QComboBox* combo_;
  TButton* ok_;
  TButton* cancel_;
  QWidget* panel2_;
  QLabel* prompt2_;
  QLineEdit* value2_;
  bool secondVisible_ = false;
};

}  // namespace vcl
