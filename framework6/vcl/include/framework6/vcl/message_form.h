// The framework-6 message box with its own form (unit KuFMessage): lines
// laid out by the form, "#" links in them, six button sets and the
// do-not-show-again check box. Layout and behaviour are the platform's
// message view, shared with framework-7; names and buttons are this design's.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/message_form.h"

namespace fw6 {

class TMessageForm : public CDialog {
  DELPHI_CLASS(TMessageForm, CDialog)

 public:
  explicit TMessageForm(TComponent* owner);
  vcl::TMessageView& View() { return view_; }

  static constexpr int ButtonWidth = 80, ButtonHeight = 25;

 private:
  vcl::TMessageView view_;
};

class CMessageBox : public CAbstractVclDialog, public virtual IMessageBox {
  DELPHI_COMPONENT_CLASS(CMessageBox, CAbstractVclDialog)

 public:
  explicit CMessageBox(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  TMessageForm& Form() const { return *form_; }

  int GetOptions() override { return form_->View().Options; }
  void SetOptions(int options) override { form_->View().Options = std::uint8_t(options); }
  int GetButtons() override { return form_->View().Buttons; }
  void SetButtons(int buttons) override { form_->View().Buttons = std::uint8_t(buttons); }
  bool GetShowAgain() override { return form_->View().ShowAgain(); }
  int Show(const std::string& text) override;

 protected:
  vcl::TForm* CreateControl() override { return form_; }

 private:
  TMessageForm* form_;  // owned as a component
};

}  // namespace fw6
