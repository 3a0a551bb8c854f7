// The execute forms (units KuVclDialogs, KuFExecute, KuFExecute2): a dialog
// that runs an executable component while it shows the component's status,
// progress and output, and lets the user stop it, save or print the output.
// The display and the run protocol are the platform's execute view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework7/rtl/execution.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/execute_form.h"

namespace fw7 {

class CCustomExecuteForm : public CDialog, public virtual IExecuteListener, protected vcl::IExecuteTask {
  FW7_CLASS(CCustomExecuteForm, CDialog)

 public:
  CCustomExecuteForm(TComponent* owner, const std::string& className, const vcl::TExecuteSettings& settings);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;

  std::uint8_t GetOptions() const { return view_->Options; }
  void SetOptions(std::uint8_t options) { view_->Options = options; }
  TStrings* GetOutput() { return &view_->Output(); }
  vcl::TExecuteView& View() const { return *view_; }
  CExecutableComponent* Executable() const { return executable_; }

  virtual void SetExecutable(CExecutableComponent* component);
  // Shows the form running component; its result code, or a silent abort
  // when the run failed with an exception.
  virtual int ExecuteModal(CExecutableComponent* component);
  // Asks for a file name and writes the output lines there.
  virtual bool SaveOutput();
  virtual void PrintOutput();
  virtual std::string DefaultOutputFileName();

  // The listener's notifications.
  void BeforeExecute(CExecutableComponent* sender) override;
  void AfterExecute(CExecutableComponent* sender) override;
  void Status(CExecutableComponent* sender, const std::string& text) override;
  void Progress(CExecutableComponent* sender, std::int32_t position, std::int32_t max) override;
  void Message(CExecutableComponent* sender, const std::string& text) override;
  void Error(CExecutableComponent* sender, const std::string& text, std::int32_t code) override;
  void Aborted(CExecutableComponent* sender) override;
  void Completed(CExecutableComponent* sender) override;

 protected:
  void AfterShow() override;
  void Canceled() override;

  // The task the view runs: the component shown.
  bool Running() const override { return executable_ && executable_->IsRunning(); }
  void Run() override;
  void Abort() override;

 private:
  // Option bit 0 of the shown component, or of the sender when it is one.
  bool Quiet(CExecutableComponent* sender) const { return OptionOf(sender, 1); }
  bool NoProgress(CExecutableComponent* sender) const { return OptionOf(sender, 2); }
  bool OptionOf(CExecutableComponent* sender, std::uint32_t bit) const;

  std::unique_ptr<vcl::TExecuteView> view_;
  CExecutableComponent* executable_ = nullptr;
};

class TExecuteForm : public CCustomExecuteForm {
  FW7_CLASS(TExecuteForm, CCustomExecuteForm)

 public:
  explicit TExecuteForm(TComponent* owner);
};

class TExecuteForm2 : public CCustomExecuteForm {
  FW7_CLASS(TExecuteForm2, CCustomExecuteForm)

 public:
  explicit TExecuteForm2(TComponent* owner);
};

class CExecuteDialog : public CAbstractVclDialog, public virtual IExecuteDialog {
  FW7_COMPONENT_CLASS(CExecuteDialog, CAbstractVclDialog)

 public:
  explicit CExecuteDialog(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  CCustomExecuteForm& Form() const { return *form_; }

  std::uint8_t GetOptions() override { return form_->GetOptions(); }
  void SetOptions(std::uint8_t options) override { form_->SetOptions(options); }
  TStrings* GetOutput() override { return form_->GetOutput(); }
  int Execute(CExecutableComponent* component) override { return form_->ExecuteModal(component); }

 protected:
  using MakeForm = CCustomExecuteForm* (*)(TComponent* owner);
  CExecuteDialog(TComponent* owner, MakeForm makeForm);

 private:
  CCustomExecuteForm* form_;  // owned as a component
};

class CExecuteDialog2 : public CExecuteDialog, public virtual IExecuteDialog2 {
  FW7_COMPONENT_CLASS(CExecuteDialog2, CExecuteDialog)

 public:
  explicit CExecuteDialog2(TComponent* owner);
  void* FindInterface(const TGUID& iid) override;
  std::string GetInfo() override { return Form().View().Info(); }
  void SetInfo(const std::string& info) override { Form().View().SetInfo(info); }
};

}  // namespace fw7
