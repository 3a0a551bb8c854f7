// The typing-confirm box (unit KuFTypingConfirm): a dangerous action goes on
// only when the user types the given word (the platform's form, shared with
// framework-6).
#pragma once
#include <memory>
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/typing_confirm_form.h"

namespace fw7 {

class TTypingConfirmForm : public CDialog {
  FW7_CLASS(TTypingConfirmForm, CDialog)

 public:
  explicit TTypingConfirmForm(TComponent* owner);
  void SetMessage(const std::string& message) { body_.SetMessage(message); }
  // Keeps the word and shows it in the prompt.
  void SetWord(const std::string& word) { body_.SetWord(word); }
  QLineEdit& Edit() const { return body_.Edit(); }

 protected:
  bool QueryAccept() override;

 private:
  vcl::TTypingConfirmBody body_;
};

class CTypingConfirmBox : public CAbstractVclDialog, public virtual ITypingConfirmBox {
  FW7_COMPONENT_CLASS(CTypingConfirmBox, CAbstractVclDialog)

 public:
  explicit CTypingConfirmBox(TComponent* owner);
  ~CTypingConfirmBox() override;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TTypingConfirmForm& Form() const { return *form_; }
  bool Execute(const std::string& message, const std::string& word) override;

 private:
  TTypingConfirmForm* form_;  // owned as a component
};

}  // namespace fw7
