// The common behaviour of every framework form and dialog form: first-show
// initialisation, the after-show event, F1 help, and for dialogs the accept
// and cancel protocol with data transfer.
#pragma once
#include <functional>
#include <string>

#include "delphi/form_host.h"
#include "delphi/platform_classes.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CFormComponent : public TComponent {
  FW7_CLASS(CFormComponent, TComponent)

 public:
  // Takes over the form's show, hide and key-down handlers and chains to them.
  CFormComponent(TComponent* owner, IFormHost& form);
  ~CFormComponent() override;

  IFormHost& Form() const { return form_; }
  const std::string& Caption() const { return caption_; }
  const std::string& FormClassName() const { return className_; }
  void SetCaption(const std::string& text);
  bool RunAfterShow = false;
  bool Initialized() const { return initialized_; }

  std::function<void(CFormComponent*)> OnInitialize;
  std::function<void(CFormComponent*)> OnUpdate;
  std::function<void(CFormComponent*)> OnAfterShow;
  std::function<void(CFormComponent*)> OnHelp;

  virtual void Initialize();
  virtual void Update();
  void Help();

  // The form's handlers, public for the widget layer's tests.
  void HandleShow();
  void HandleHide();
  void HandleKeyDown(int key);
  void HandleTimer();

 protected:
  virtual void DoShow() {}
  virtual void DoHide() {}
  virtual void DoKeyDown(int /*key*/) {}

 private:
  IFormHost& form_;
  std::string caption_;
  std::string className_;
  bool initialized_ = false;
  bool afterShowDone_ = false;
  bool timerRunning_ = false;
  std::function<void()> previousShow_;
  std::function<void()> previousHide_;
  std::function<void(int)> previousKeyDown_;
};

class CDialogComponent : public CFormComponent {
  FW7_CLASS(CDialogComponent, CFormComponent)

 public:
  CDialogComponent(TComponent* owner, IFormHost& dialog);

  bool CloseOnEscape = true;
  bool TransferBusy() const { return transferBusy_; }

  std::function<void(CDialogComponent*)> OnAccepted;
  std::function<void(CDialogComponent*)> OnCanceled;
  std::function<void(CDialogComponent*)> OnStoringData;
  std::function<void(CDialogComponent*)> OnDataLoaded;
  std::function<void(CDialogComponent*, bool load)> OnUpdateData;
  std::function<void(CDialogComponent*, bool& canAccept)> OnQueryAccept;

  void Initialize() override;
  void Accept();
  void Cancel();
  void TransferData(bool load);
  bool Execute();

 protected:
  void DoShow() override;
  void DoKeyDown(int key) override;

 private:
  bool transferBusy_ = false;
};

}  // namespace fw7
