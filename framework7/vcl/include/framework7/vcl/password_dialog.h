// The password dialog (unit KuFPassword): asks for a user name and a
// password and can check them against the values the caller expects.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace fw7 {

class TPasswordForm : public CDialog {
  FW7_CLASS(TPasswordForm, CDialog)

 public:
  explicit TPasswordForm(TComponent* owner);
  // The expected password is wiped before the memory goes back.
  ~TPasswordForm() override;

  std::uint8_t Options() const { return options_; }
  void SetOptions(std::uint8_t options);
  char PasswordChar() const;
  void SetPasswordChar(char c);
  std::string UserName() const;
  void SetUserName(const std::string& name);
  std::string Password() const;
  void SetExpectedPassword(const std::string& password);
  std::string PasswordHint() const;
  void SetPasswordHint(const std::string& hint);
  IPtr<IForgetPassword> ForgetPassword;
  IPtr<IOptionList> OptionList;

  static constexpr int UserPanelHeight = 64, PasswordPanelHeight = 64, OptionPanelHeight = 32,
                       ButtonPanelHeight = 40;

 protected:
  void DoUpdateData(bool load) override;
  bool QueryAccept() override;

 private:
  void LayOut();
  QWidget* pnlUserID_;
  QWidget* pnlPassword_;
  QWidget* pnlOptionList_;
  QWidget* pnlButtons_;
  QLineEdit* edtUserID_;
  QLineEdit* edtPassword_;
  vcl::TButton* btnPasswordHint_;
  vcl::TButton* btnForgot_;
  QLabel* lblOption_;
  QComboBox* cbxOptions_;
  std::uint8_t options_ = 0;
  std::string expectedUserName_;
  std::string expectedPassword_;
};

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
  void SetPassword(const std::string& password) override { form_->SetExpectedPassword(password); }
  std::string GetPasswordHint() override { return form_->PasswordHint(); }
  void SetPasswordHint(const std::string& hint) override { form_->SetPasswordHint(hint); }
  IPtr<IForgetPassword> GetForgetPassword() override { return form_->ForgetPassword; }
  void SetForgetPassword(IPtr<IForgetPassword> handler) override { form_->ForgetPassword = std::move(handler); }
  IPtr<IOptionList> GetOptionList() override { return form_->OptionList; }
  void SetOptionList(IPtr<IOptionList> list) override { form_->OptionList = std::move(list); }
  bool Execute() override { return form_->Execute(); }

 private:
  TPasswordForm* form_;  // owned as a component
};

}  // namespace fw7
