// The typing-confirm box, framework-6 build (unit KuFTypingConfirm): a
// dangerous action goes on only when the user types the given word. The
// form's controls and check are the platform's, shared with framework-7.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/typing_confirm_form.h"

namespace fw6 {

class ITypingConfirmBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{98D55B55-0128-4FB2-BFC3-B99A50A38F03}");
  // True when the user typed word (in any letter case) and pressed OK.
  virtual bool Execute(const std::string& message, const std::string& word) = 0;

 protected:
  ~ITypingConfirmBox() = default;
};

class TTypingConfirmForm : public CDialog {
  DELPHI_CLASS(TTypingConfirmForm, CDialog)

 public:
  explicit TTypingConfirmForm(TComponent* owner);
  vcl::TTypingConfirmBody& Body() { return body_; }
  // The base's answer, and the word must be typed.
  bool QueryAccept() override;

 private:
  vcl::TTypingConfirmBody body_;
};

class CTypingConfirmBox : public CAbstractVclDialog, public virtual ITypingConfirmBox {
  DELPHI_COMPONENT_CLASS(CTypingConfirmBox, CAbstractVclDialog)

 public:
  explicit CTypingConfirmBox(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  TTypingConfirmForm& Form() const { return *form_; }
  bool Execute(const std::string& message, const std::string& word) override;

 protected:
  vcl::TForm* CreateControl() override { return form_; }

 private:
  TTypingConfirmForm* form_;  // owned as a component
};

}  // namespace fw6
