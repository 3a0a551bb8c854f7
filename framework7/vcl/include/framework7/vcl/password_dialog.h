// The password dialog (unit KuFPassword): asks for a user name and a
// password and can check them against the values the caller expects. The
// form's controls and checks are the platform's, shared with framework-6.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/password_form.h"

namespace fw7 {

// Dialog form whose accessors all forward to body_, the platform's password body. ForgetPassword
// and OptionList are held on the form itself, not in the body.
class TPasswordForm : public CDialog {
  FW7_CLASS(TPasswordForm, CDialog)

 public:
  explicit TPasswordForm(TComponent* owner);

  std::uint8_t Options() const { return body_.Options(); }
  void SetOptions(std::uint8_t options) { body_.SetOptions(options); }
  char PasswordChar() const { return body_.PasswordChar(); }
  void SetPasswordChar(char c) { body_.SetPasswordChar(c); }
  std::string UserName() const { return body_.UserName(); }
  void SetUserName(const std::string& name) { body_.SetUserName(name); }
  std::string Password() const { return body_.Password(); }
  // Only the expected password can be set here, while Password() returns the body's current value;
  // the two are separate values.
  void SetExpectedPassword(const std::string& password) { body_.SetExpectedPassword(password); }
  std::string PasswordHint() const { return body_.PasswordHint(); }
  void SetPasswordHint(const std::string& hint) { body_.SetPasswordHint(hint); }
  IPtr<IForgetPassword> ForgetPassword;
  IPtr<IOptionList> OptionList;

  // The panel heights are re-exported unchanged from the body.
  static constexpr int UserPanelHeight = vcl::TPasswordBody::UserPanelHeight,
                       PasswordPanelHeight = vcl::TPasswordBody::PasswordPanelHeight,
                       OptionPanelHeight = vcl::TPasswordBody::OptionPanelHeight,
                       ButtonPanelHeight = vcl::TPasswordBody::ButtonPanelHeight;

 protected:
  // The overrides through which the form loads or stores its data and decides whether it may
  // accept.
  void DoUpdateData(bool load) override;
  bool QueryAccept() override;

 private:
  vcl::TPasswordBody body_;
};

// IPasswordDialog over a TPasswordForm: every property and Execute forward to form_.
class CPasswordDialog : public CAbstractVclDialog, public virtual IPasswordDialog {
  FW7_COMPONENT_CLASS(CPasswordDialog, CAbstractVclDialog)

 public:
  explicit CPasswordDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TPasswordForm& Form() const { return *form_; }

  std::uint8_t GetOptions() override { return form_->Options(); }
  void SetOptions(std::uint8_t options) override { form_->SetOptions(options); }
  char GetPasswordChar() override { return form_->PasswordChar(); }
  void SetPasswordChar(char c) override { form_->SetPasswordChar(c); }
  std::string GetUserName() override { return form_->UserName(); }
  void SetUserName(const std::string& name) override { form_->SetUserName(name); }
  std::string GetPassword() override { return form_->Password(); }
  // Sets the expected password, while GetPassword reads the body's entered value, so a set
  // followed by a get need not round-trip.
  void SetPassword(const std::string& password) override { form_->SetExpectedPassword(password); }
  std::string GetPasswordHint() override { return form_->PasswordHint(); }
  void SetPasswordHint(const std::string& hint) override { form_->SetPasswordHint(hint); }
  IPtr<IForgetPassword> GetForgetPassword() override { return form_->ForgetPassword; }
  // The handler is moved into the form's field, so the form holds the reference from then on.
  void SetForgetPassword(IPtr<IForgetPassword> handler) override { form_->ForgetPassword = std::move(handler); }
  IPtr<IOptionList> GetOptionList() override { return form_->OptionList; }
  void SetOptionList(IPtr<IOptionList> list) override { form_->OptionList = std::move(list); }
  bool Execute() override { return form_->Execute(); }

 private:
  TPasswordForm* form_;  // owned as a component
};

}  // namespace fw7
