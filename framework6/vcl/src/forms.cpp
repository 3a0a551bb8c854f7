/*
 * Base form that adds help on F1 and through help buttons or actions, optional saving and
 * restoring of its placement, a one-time after-show callback driven by a timer, and an optional
 * hook on the application's main window that answers end-of-session messages. The constructor
 * turns on key preview, so KeyDown sees keys before the controls do. AfterConstruction wires help
 * once the children exist. showEvent starts the 500 ms timer at most once, and AfterShowTick waits
 * until the showing phase is over before calling AfterShow.
 */
#include "framework6/vcl/forms.h"

#include <QShowEvent>

#include "framework6/rtl/event_log.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/help_managers.h"
#include "framework6/vcl/vcl_utils.h"
#include "vcl/application.h"
#include "vcl/guard.h"

namespace fw6 {

CForm::CForm(TComponent* owner, const std::string& className, const std::string& caption)
    : vcl::TForm(className, caption), CComponent(owner) {
  SetKeyPreview(true);
  SetKeyDownHandler([this](int key) { KeyDown(key); });
}

CForm::~CForm() {
  StopTimer();
  // The hook is removed here as well, and only while the application still exists.
  if (hookId_ && vcl::TApplication::Instance()) vcl::TApplication::Instance()->UnhookMainWindow(hookId_);
}

void CForm::AfterConstruction() {
  CComponent::AfterConstruction();
  // The caption is kept as designed, before any code changes it.
  designedCaption_ = Caption();
  // Only a help button or action without a handler gets ShowHelp, so handlers set in the design
  // win. A_Help is looked up before actHelp.
  if (delphi::IButtonHost* help = CVcl::FindBitBtn(*this, delphi::TBitBtnKind::bkHelp); help && !help->HasClickHandler())
    help->SetClickHandler([this] { ShowHelp(); });
  delphi::IActionHost* action = CVcl::FindAction(*this, "A_Help");
  if (!action) action = CVcl::FindAction(*this, "actHelp");
  if (action && !action->HasExecuteHandler()) action->SetExecuteHandler([this] { ShowHelp(); });
}

void CForm::BeforeDestruction() {
  HookApplicationWindow(false);
  CComponent::BeforeDestruction();
}

void CForm::ShowHelp() { CAppSystem::HelpManager()->ShowFormHelp(this); }

void CForm::KeyDown(int key) {
  if (key == delphi::VK_F1) ShowHelp();
}

bool CForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void CForm::showEvent(QShowEvent* event) {
  // Spontaneous shows, such as those from the window system, skip placement, the timer and
  // bringing the form to front.
  if (event->spontaneous()) return vcl::TForm::showEvent(event);
  // Placement is loaded before the base show handling; the guard catches a failure, so the show
  // still goes on.
  if (SavePlacement) vcl::Guard([this] { CVclProperties::LoadFormPlacement(*this); });
  vcl::TForm::showEvent(event);
  // timerStarted_ keeps a second show from starting another timer, and afterShowDone_ blocks the
  // timer for good once the callback has run.
  if (RunAfterShow && !afterShowDone_ && !timerStarted_) {
    timerStarted_ = true;
    StartTimer(500, [this] { AfterShowTick(); });
  }
  if (BringToFrontOnShow) CVcl::BringToFront(this);
}

void CForm::hideEvent(QHideEvent* event) {
  if (SavePlacement && !event->spontaneous()) vcl::Guard([this] { CVclProperties::SaveFormPlacement(*this); });
  vcl::TForm::hideEvent(event);
}

// Runs once for the life of the form; its exceptions go to the platform's
// guard of the timer (the application's error box), never into Qt.
void CForm::AfterShowTick() {
  // Ticks during the showing phase return and leave the timer running for a later tick. The flag
  // is set before ProcessMessages, so re-entered ticks return at once.
  if (afterShowDone_ || InShowingPhase()) return;
  StopTimer();
  afterShowDone_ = true;
  ProcessMessages();
  AfterShow();
}

void CForm::HookApplicationWindow(bool enable) {
  vcl::TApplication* application = vcl::TApplication::Instance();
  if (!application) return;
  // Enabling twice or disabling when not hooked does nothing; a hookId_ of 0 means not hooked.
  if (enable && !hookId_) {
    hookId_ = application->HookMainWindow([this](vcl::TMessage& message) { return ApplicationWindowHook(message); });
  } else if (!enable && hookId_) {
    application->UnhookMainWindow(hookId_);
    hookId_ = 0;
  }
}

bool CForm::ApplicationWindowHook(vcl::TMessage& message) {
  // The answer is 1 when CloseQuery allows closing and 0 otherwise. queryingEndSession_ is true
  // only during that query and is cleared even when it throws.
  if (message.Msg == win::WM_QUERYENDSESSION) {
    CSystem::EventLog()->Write(FormClassName() + ".DoApplicationWindowHook(WM_QUERYENDSESSION)", etPlain, 0, "");
    queryingEndSession_ = true;
    try {
      message.Result = CloseQuery() ? 1 : 0;
    } catch (...) {
      queryingEndSession_ = false;
      throw;
    }
    queryingEndSession_ = false;
    return true;
  }
  if (message.Msg == win::WM_ENDSESSION) {
    CSystem::EventLog()->Write(FormClassName() + ".DoApplicationWindowHook(WM_ENDSESSION)", etPlain, 0, "");
    // endingSession_ is true for the duration of close(); returning false below passes other
    // messages on.
    endingSession_ = true;
    close();
    endingSession_ = false;
    message.Result = 1;
    return true;
  }
  return false;
}

}  // namespace fw6
