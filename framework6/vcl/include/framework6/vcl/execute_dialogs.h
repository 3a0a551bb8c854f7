// The execute forms (units KuVclDialogs, KuFExecute, KuFExecute2): a dialog
// that runs an executable component while it shows the component's status,
// progress and output, and lets the user stop it, save or print the output.
// The display and the run protocol are the platform's execute view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework6/rtl/execution.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/execute_form.h"

namespace fw6 {

class IExecuteDialog2 : public virtual IExecuteDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C88-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetInfo() = 0;
  virtual void SetInfo(const std::string& info) = 0;

 protected:
  ~IExecuteDialog2() = default;
};

class CCustomExecuteForm : public CDialog, public virtual IExecuteListener, protected vcl::IExecuteTask {
  DELPHI_CLASS(CCustomExecuteForm, CDialog)

 public:
  CCustomExecuteForm(TComponent* owner, const std::string& className, const vcl::TExecuteSettings& settings);
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;

  std::uint8_t GetOptions() const { return view_->Options; }
  void SetOptions(std::uint8_t options) { view_->Options = options; }
  virtual TStrings* GetOutputLines() { return &view_->Output(); }
  vcl::TExecuteView& View() const { return *view_; }
  CExecutableComponent* Executable() const { return executable_; }

  // Stops listening to the previous component and listens to component.
  virtual void SetExecutable(CExecutableComponent* component);
  TExecuteState ExecuteModal(CExecutableComponent* component);
  virtual void ResetDisplay() { view_->ResetDisplay(); }
  // Asks for a file (the facade's save dialog) and saves the output there.
  bool SaveOutput();
  // The output to the facade's text printing, captioned "Output".
  void PrintOutput();
  // Caption, "_", date, "_", time, each kept to ASCII letters and digits.
  std::string DefaultOutputFileName();

  // A running component is stopped and the form stays open.
  void Cancel() override;

  void Start(CExecutableComponent* sender) override;
  void Step(CExecutableComponent* sender) override;
  void Finish(CExecutableComponent* sender) override;
  void Status(CExecutableComponent* sender, const std::string& text) override;
  void Progress(CExecutableComponent* sender, std::int32_t position, std::int32_t total) override;
  void Output(CExecutableComponent* sender, const std::string& text) override;
  void Error(CExecutableComponent* sender, const std::string& text, std::int32_t code) override;
  void Abort(CExecutableComponent* sender) override;
  void Done(CExecutableComponent* sender) override;

 protected:
  void AfterShow() override;
  bool Running() const override { return executable_ && executable_->IsRunning(); }
  void Run() override { executable_->Execute(); }
  void Abort() override { executable_->Abort(); }

 private:
  std::unique_ptr<vcl::TExecuteView> view_;
  CExecutableComponent* executable_ = nullptr;
};

class TExecuteForm : public CCustomExecuteForm {
  DELPHI_CLASS(TExecuteForm, CCustomExecuteForm)

 public:
  explicit TExecuteForm(TComponent* owner);
};

class TExecuteForm2 : public CCustomExecuteForm {
  DELPHI_CLASS(TExecuteForm2, CCustomExecuteForm)

 public:
  explicit TExecuteForm2(TComponent* owner);
};

class CExecuteDialog : public CAbstractVclDialog, public virtual IExecuteDialog {
  DELPHI_COMPONENT_CLASS(CExecuteDialog, CAbstractVclDialog)

 public:
  explicit CExecuteDialog(TComponent* owner) : CAbstractVclDialog(owner) {}
  void* FindInterface(const TGUID& iid) override;
  CCustomExecuteForm& Form() const { return *static_cast<CCustomExecuteForm*>(Control()); }

  std::uint8_t GetOptions() override { return Form().GetOptions(); }
  void SetOptions(std::uint8_t options) override { Form().SetOptions(options); }
  TStrings* GetOutput() override { return Form().GetOutputLines(); }
  TExecuteState Execute(CExecutableComponent* component) override { return Form().ExecuteModal(component); }

 protected:
  vcl::TForm* CreateControl() override { return New<TExecuteForm>(nullptr); }
};

class CExecuteDialog2 : public CExecuteDialog, public virtual IExecuteDialog2 {
  DELPHI_COMPONENT_CLASS(CExecuteDialog2, CExecuteDialog)

 public:
  using CExecuteDialog::CExecuteDialog;
  void* FindInterface(const TGUID& iid) override;
  std::string GetInfo() override { return Form().View().Info(); }
  void SetInfo(const std::string& info) override { Form().View().SetInfo(info); }

 protected:
  vcl::TForm* CreateControl() override { return New<TExecuteForm2>(nullptr); }
};

}  // namespace fw6
