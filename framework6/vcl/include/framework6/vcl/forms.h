// The base of every framework-6 form and dialog form (unit KuForms): a
// platform form that is also a framework component. It adds help on F1, the
// window placement kept in the application settings, a one-shot AfterShow
// about half a second after the first showing, optional bring-to-front and a
// hook for the end of the user's session.
#pragma once
#include <functional>
#include <string>

#include "framework6/rtl/object.h"
#include "vcl/form.h"

namespace fw6 {

class CForm : public vcl::TForm, public CComponent {
  DELPHI_CLASS(CForm, CComponent)

 public:
  CForm(TComponent* owner, const std::string& className, const std::string& caption = {});
  ~CForm() override;
  // Wires the Help button and the help action to ShowHelp.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool RunAfterShow = false;
  void SetRunAfterShow(bool value) { RunAfterShow = value; }
  bool SavePlacement = false;
  bool BringToFrontOnShow = false;
  int HelpContext = 0;
  std::function<void(CForm* sender, bool& canClose)> OnCloseQuery;

  // The caption after construction, or the current one when none was kept.
  std::string DesignedCaption() const { return designedCaption_.empty() ? Caption() : designedCaption_; }
  std::string FormClassName() const { return vcl::TForm::ClassName(); }
  void SetDesignedCaption(const std::string& caption) { designedCaption_ = caption; }
  bool AfterShowDone() const { return afterShowDone_; }
  // Lets AfterShow run once more, after the next showing.
  void RearmAfterShow() { afterShowDone_ = timerStarted_ = false; }

  // Adds or removes the form's session-end handler on the application window.
  void HookApplicationWindow(bool enable);
  bool QueryingEndSession() const { return queryingEndSession_; }
  bool EndingSession() const { return endingSession_; }
  virtual bool CloseQuery();

  virtual void AfterShow() {}
  // Help for the form through the application's help manager.
  virtual void ShowHelp();

 protected:
  virtual void KeyDown(int key);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void AfterShowTick();
  bool ApplicationWindowHook(vcl::TMessage& message);

  bool afterShowDone_ = false;
  bool timerStarted_ = false;
  std::string designedCaption_;
  bool queryingEndSession_ = false;
  bool endingSession_ = false;
  int hookId_ = 0;
};

}  // namespace fw6
