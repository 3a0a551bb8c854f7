/*
 * Attaches behaviour to a form through its host interface. CFormComponent puts its own show, hide
 * and key handlers in front of the ones the form already had, runs Initialize on the first show,
 * and routes F1, a help button and a help action to Help. When RunAfterShow is set, it raises
 * OnAfterShow once per show from a 500 ms timer after the form leaves its showing phase.
 * CDialogComponent adds OK and Cancel wiring, loads data when shown modally, stores it on accept
 * and cancels on Escape.
 */
#include "framework7/rtl/form_components.h"

#include "framework7/rtl/dialog_interfaces.h"
#include "framework7/rtl/vcl.h"

namespace fw7 {

CFormComponent::CFormComponent(TComponent* owner, IFormHost& form)
    : TComponent(owner), form_(form), caption_(form.Caption()), className_(form.ClassName()) {
  // Key preview lets the form see F1 and Escape before the focused control does.
  form_.SetKeyPreview(true);
  // The old handlers are kept and called after this component's own handling.
  previousShow_ = form_.ShowHandler();
  previousHide_ = form_.HideHandler();
  previousKeyDown_ = form_.KeyDownHandler();
  form_.SetShowHandler([this] { HandleShow(); });
  form_.SetHideHandler([this] { HandleHide(); });
  form_.SetKeyDownHandler([this](int key) { HandleKeyDown(key); });
}

CFormComponent::~CFormComponent() {
  // Stops a timer that is still waiting for the after-show moment.
  if (timerRunning_) form_.StopTimer();
}

void CFormComponent::SetCaption(const std::string& text) {
  // caption_ is kept in step with the form's own caption.
  caption_ = text;
  form_.SetCaption(text);
}

void CFormComponent::Initialize() {
  try {
    CVcl::LoadBitBtnGlyphs(form_);
  } catch (...) {
    // A missing glyph leaves the button plain.
  }
  // Only a help button without a click handler is bound, so handlers already set on the form win;
  // the same holds for the action below.
  if (IButtonHost* help = CVcl::FindBitBtn(form_, TBitBtnKind::bkHelp); help && !help->HasClickHandler())
    help->SetClickHandler([this] { Help(); });
  IActionHost* action = CVcl::FindAction(form_, "A_Help");
  // A_Help is tried before actHelp, and only the first one found is bound.
  if (!action) action = CVcl::FindAction(form_, "actHelp");
  if (action && !action->HasExecuteHandler()) action->SetExecuteHandler([this] { Help(); });
  if (OnInitialize) OnInitialize(this);
}

void CFormComponent::Update() {
  if (OnUpdate) OnUpdate(this);
}

void CFormComponent::Help() {
  if (OnHelp) OnHelp(this);
}

void CFormComponent::HandleShow() {
  // initialized_ never resets, so Initialize runs once however often the form is shown.
  if (!initialized_) {
    initialized_ = true;
    Initialize();
  }
  // The timer is started only once per show, even if show fires again before it ticks.
  if (RunAfterShow && !timerRunning_) {
    timerRunning_ = true;
    form_.StartTimer(500, [this] { HandleTimer(); });
  }
  DoShow();
  if (previousShow_) previousShow_();
}

void CFormComponent::HandleTimer() {
  // Ticks are ignored while the form is still showing, and after the event has already fired for
  // this show.
  if (afterShowDone_ || form_.InShowingPhase()) return;
  afterShowDone_ = true;
  timerRunning_ = false;
  form_.StopTimer();
  // Pending messages are handled before OnAfterShow runs.
  form_.ProcessMessages();
  if (OnAfterShow) OnAfterShow(this);
}

void CFormComponent::HandleHide() {
  // Cleared so that the next show can raise OnAfterShow again.
  afterShowDone_ = false;
  DoHide();
  if (previousHide_) previousHide_();
}

void CFormComponent::HandleKeyDown(int key) {
  // F1 goes to Help instead of DoKeyDown, but the previous handler sees every key, F1 included.
  if (key == VK_F1)
    Help();
  else
    DoKeyDown(key);
  if (previousKeyDown_) previousKeyDown_(key);
}

// CDialogComponent

CDialogComponent::CDialogComponent(TComponent* owner, IFormHost& dialog) : CFormComponent(owner, dialog) {
  dialog.CenterOnOwner();
}

void CDialogComponent::Initialize() {
  CFormComponent::Initialize();
  // The OK button is found by its modal result and the Cancel button by its bit button kind.
  if (IButtonHost* ok = CVcl::FindButton(Form(), mrOk); ok && !ok->HasClickHandler())
    ok->SetClickHandler([this] { Accept(); });
  if (IButtonHost* cancel = CVcl::FindBitBtn(Form(), TBitBtnKind::bkCancel); cancel && !cancel->HasClickHandler())
    cancel->SetClickHandler([this] { Cancel(); });
}

void CDialogComponent::Accept() {
  // The OK button's click has already handed its result to the form: only
  // an accepted dialog closes with it.
  Form().SetModalResult(mrNone);
  // A field that keeps the focus after its own check (or raises) ends it here.
  if (IButtonHost* ok = CVcl::FindBitBtn(Form(), TBitBtnKind::bkOK);
      ok && ok->Showing() && ok->CanFocus() && !CVcl::FocusControl(ok))
    return;
  bool canAccept = true;
  if (OnQueryAccept) OnQueryAccept(this, canAccept);
  // A refused accept leaves the modal result at mrNone, so the dialog stays open.
  if (!canAccept) return;
  // Data is stored before mrOk is set, so a transfer that throws leaves the dialog open.
  TransferData(false);
  Form().SetModalResult(mrOk);
  if (OnAccepted) OnAccepted(this);
}

void CDialogComponent::Cancel() {
  Form().SetModalResult(mrCancel);
  if (OnCanceled) OnCanceled(this);
}

void CDialogComponent::TransferData(bool load) {
  // transferBusy_ stays set for the whole transfer and is cleared on both exits.
  transferBusy_ = true;
  try {
    // When storing, OnStoringData runs before OnUpdateData; when loading, OnDataLoaded and Update
    // run after it.
    if (!load && OnStoringData) OnStoringData(this);
    if (OnUpdateData) OnUpdateData(this, load);
    if (load) {
      if (OnDataLoaded) OnDataLoaded(this);
      Update();
    }
  } catch (...) {
    transferBusy_ = false;
    throw;
  }
  transferBusy_ = false;
}

bool CDialogComponent::Execute() { return Form().ShowModal() == mrOk; }

void CDialogComponent::DoShow() {
  // Data is loaded only for modal shows.
  if (Form().IsModal()) TransferData(true);
}

void CDialogComponent::DoKeyDown(int key) {
  // Escape cancels only when CloseOnEscape is set; other keys do nothing here.
  if (key == VK_ESCAPE && CloseOnEscape) Cancel();
}

}  // namespace fw7
