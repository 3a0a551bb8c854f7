// The password form of both framework generations: a user name and a
// password, checked against the values the caller expects, an optional list
// of choices and a "forgot password" button. Each generation's dialog form
// holds this body and names the controls as its design does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "delphi/platform_strings.h"
#include "vcl/controls.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vcl {

class TForm;

struct TPasswordNames {
  const char* userPanel;
  const char* userEdit;
  const char* passwordPanel;
  const char* passwordEdit;
  const char* optionPanel;
  const char* optionLabel;
  const char* optionCombo;
  const char* buttonPanel;
  const char* ok;
  const char* okCaption;
  const char* cancel;
  const char* forget;
  const char* hint;  // the password-hint button; null: the form has none
};

class TPasswordBody {
 public:
  static constexpr int UserPanelHeight = 64, PasswordPanelHeight = 64, OptionPanelHeight = 32,
                       ButtonPanelHeight = 40;

  TPasswordBody(TForm& form, const TPasswordNames& names);
  // The expected password is wiped before the memory goes back.
  ~TPasswordBody();
  TPasswordBody(const TPasswordBody&) = delete;
  TPasswordBody& operator=(const TPasswordBody&) = delete;

  // Bit 0 hides the user-name panel, bit 1 checks the entries.
  std::uint8_t Options() const { return options_; }
  void SetOptions(std::uint8_t options);
  char PasswordChar() const;
  void SetPasswordChar(char c);
  // The trimmed entries.
  std::string UserName() const;
  std::string Password() const;
  // The expected user name, also put into the user-name edit.
  void SetUserName(const std::string& name);
  void SetExpectedPassword(const std::string& password);
  std::string PasswordHint() const;
  void SetPasswordHint(const std::string& hint);

  // Lays the form out for a showing: the option panel with the list's
  // label, items and index, or hidden (items null) and the form shorter by
  // its height; Forgot shown or not; the hint button only with a hint.
  void PrepareShowing(const std::string& optionLabel, const delphi::TStrings* optionItems, int optionIndex,
                      bool forgetShown);
  int OptionIndex() const;
  void SetForgetHandler(std::function<void()> handler) { forgetHandler_ = std::move(handler); }
  // The password edit when a user name is there, else the user-name edit.
  void FocusEntry();
  // With options bit 1: the user name (when its panel shows) without regard
  // to case, then the password with it; a wrong entry gets the focus and its
  // message goes to error, and the answer is false.
  bool CheckEntries(const std::function<void(const std::string&)>& error);

  TButton& OkButton() const { return *ok_; }
  QLineEdit& UserEdit() const { return *user_; }
  QLineEdit& PasswordEdit() const { return *password_; }

 private:
  void LayOut();
  TForm& form_;
  QWidget* userPanel_;
  QWidget* passwordPanel_;
  QWidget* optionPanel_;
  QWidget* buttonPanel_;
  QLineEdit* user_;
  QLineEdit* password_;
  TButton* hint_ = nullptr;
  TButton* ok_;
  TButton* forget_;
  QLabel* optionLabel_;
  QComboBox* optionCombo_;
  std::function<void()> forgetHandler_;
  std::string hintText_;
  std::uint8_t options_ = 0;
  std::string expectedUserName_;
  std::string expectedPassword_;
};

}  // namespace vcl
