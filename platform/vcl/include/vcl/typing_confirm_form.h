// The typing-confirm form of both framework generations: a dangerous action
// goes on only when the user types the given word. Each generation's dialog
// form holds this body.
#pragma once
#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace vcl {

class TForm;

class TTypingConfirmBody {
 public:
  explicit TTypingConfirmBody(TForm& form);
  void SetMessage(const std::string& message);
  // Keeps the word and shows it in the prompt.
  void SetWord(const std::string& word);
  // True when the edit holds the word in any letter case; otherwise the edit
  // gets the focus and warning shows "Please type '<word>' or click Cancel.".
  bool CheckWord(const std::function<void(const std::string&)>& warning);
  QLineEdit& Edit() const { return *edit_; }

 private:
  QLabel* message_;
  QLabel* prompt_;
  QLineEdit* edit_;
  std::string promptTemplate_;  // the prompt's design caption
  std::string word_;
};

}  // namespace vcl
