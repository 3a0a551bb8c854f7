// The password dialog (unit KuFPassword): asks for a user name and a
// password and can check them against the values the caller expects. The
// form's controls and checks are the platform's, shared with framework-7.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/password_form.h"

namespace fw6 {

class IPasswordDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C84-0FC5-11D4-B7D0-00105A20EB56}");
  // Bit 0 hides the user name, bit 1 checks the entries on OK.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual char GetPasswordChar() = 0;
  virtual void SetPasswordChar(char c) = 0;
  // The trimmed entry; setting it also sets the expected user name.
  virtual std::string GetUserName() = 0;
  virtual void SetUserName(const std::string& name) = 0;
  // The trimmed entry; setting it sets only the expected password.
  virtual std::string GetPassword() = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual IPtr<IForgetPassword> GetForgetPassword() = 0;
  virtual void SetForgetPassword(IPtr<IForgetPassword> handler) = 0;
  virtual IPtr<IOptionList> GetOptionList() = 0;
  virtual void SetOptionList(IPtr<IOptionList> list) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IPasswordDialog() = default;
};

class TPasswordForm : public CDialog {
  DELPHI_CLASS(TPasswordForm, CDialog)

 public:
  explicit TPasswordForm(TComponent* owner);
  vcl::TPasswordBody& Body() { return body_; }
  IPtr<IForgetPassword> ForgetPassword;
  IPtr<IOptionList> OptionList;

 protected:
  // On show: the option list (or none), Forgot, the focus.
  void DoUpdateData(bool load) override;

 private:
  void OkClick();
  vcl::TPasswordBody body_;
};

class CPasswordDialog : public CAbstractVclDialog, public virtual IPasswordDialog {
  DELPHI_COMPONENT_CLASS(CPasswordDialog, CAbstractVclDialog)

 public:
  explicit CPasswordDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  TPasswordForm& Form() const { return *form_; }

  std::uint8_t GetOptions() override { return body().Options(); }
  void SetOptions(std::uint8_t options) override { body().SetOptions(options); }
  char GetPasswordChar() override { return body().PasswordChar(); }
  void SetPasswordChar(char c) override { body().SetPasswordChar(c); }
  std::string GetUserName() override { return body().UserName(); }
  void SetUserName(const std::string& name) override { body().SetUserName(name); }
  std::string GetPassword() override { return body().Password(); }
  void SetPassword(const std::string& password) override { body().SetExpectedPassword(password); }
  IPtr<IForgetPassword> GetForgetPassword() override { return form_->ForgetPassword; }
  void SetForgetPassword(IPtr<IForgetPassword> handler) override { form_->ForgetPassword = std::move(handler); }
  IPtr<IOptionList> GetOptionList() override { return form_->OptionList; }
  void SetOptionList(IPtr<IOptionList> list) override { form_->OptionList = std::move(list); }
  bool Execute() override { return form_->Execute(); }

 protected:
  vcl::TForm* CreateControl() override { return form_; }

 private:
  vcl::TPasswordBody& body() const { return form_->Body(); }
  TPasswordForm* form_;  // owned as a component
};

}  // namespace fw6
