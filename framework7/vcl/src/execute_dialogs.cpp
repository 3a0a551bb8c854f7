/*
 * Runs an executable component in a modal form that shows its status, progress and output. The
 * form registers itself as the component's listener through SetExecutable, and the view drives Run
 * and Abort on it. The listener callbacks feed status, progress and messages to the view unless
 * the component's option bits silence them. ExecuteModal ties one component to one showing and
 * lets go of it afterwards. TExecuteForm uses the folding layout and TExecuteForm2 the one with
 * Start and Stop buttons. The two dialog classes differ only in which form their factory makes.
 */
#include "framework7/vcl/execute_dialogs.h"

#include "delphi/date_time.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/format_message.h"
#include "framework7/rtl/vcl_environment.h"

namespace fw7 {
namespace {

// The message written to the output when the user stops a run.
constexpr const char* kTerminatedByUser = "Terminated by user";

// Widget names for the folding layout: a status line, a bar, a progress text, the output memo and
// the Save, Print, OK and Cancel buttons.
vcl::TExecuteSettings FoldingDesign() {
  vcl::TExecuteSettings s;
  s.design = vcl::TExecuteDesign::Folding;
  s.names.status = "lblStatus";
  s.names.bar = "ProgressBar1";
  s.names.progress = "lblProgress";
  s.names.output = "memOutput";
  s.names.save = "btnSave";
  s.names.print = "btnPrint";
  s.names.ok = "btnOK";
  s.names.cancel = "btnCancel";
  s.names.outputGroup = "gbxOutput";
  return s;
}

// Starts from the folding names and adds the info and status groups and the Start, Stop, Done and
// Help buttons for the button layout.
vcl::TExecuteSettings ButtonsDesign() {
  vcl::TExecuteSettings s = FoldingDesign();
  s.design = vcl::TExecuteDesign::Buttons;
  s.names.infoGroup = "gbxInfo";
  s.names.info = "pnlInfo";
  s.names.statusGroup = "GroupBox2";
  s.names.start = "btnStart";
  s.names.stop = "btnStop";
  s.names.stopCaption = "Stop";
  s.names.done = "btnDone";
  s.names.help = "btnHelp";
  return s;
}

}  // namespace

// Save and Print are wired to this form, and printing is offered only when CTextDialog reports
// that printing is possible.
CCustomExecuteForm::CCustomExecuteForm(TComponent* owner, const std::string& className,
                                       const vcl::TExecuteSettings& settings)
    : CDialog(owner, className, "Executing"), view_(std::make_unique<vcl::TExecuteView>(*this, settings)) {
  view_->SaveButton().SetClickHandler([this] { SaveOutput(); });
  view_->PrintButton().SetClickHandler([this] { PrintOutput(); });
  view_->SetCanPrint([] { return CTextDialog::CanPrint(); });
}

void CCustomExecuteForm::AfterConstruction() {
  CDialog::AfterConstruction();
  // Turns on the after-show step, so AfterShow runs once the form is visible and hands over to the
  // view.
  SetRunAfterShow(true);
}

void CCustomExecuteForm::BeforeDestruction() {
  // Detaches from the component before the form goes away, so the component no longer calls back
  // into a form that is ending.
  SetExecutable(nullptr);
  CDialog::BeforeDestruction();
}

void* CCustomExecuteForm::FindInterface(const TGUID& iid) {
  if (iid == IExecuteListener::IID) return static_cast<IExecuteListener*>(this);
  return CDialog::FindInterface(iid);
}

// The old component's listener is removed before the new one is stored, so at most one component
// reports to this form. The view gets this form as its task only while a component is attached,
// which is what makes Run and Abort below valid.
void CCustomExecuteForm::SetExecutable(CExecutableComponent* component) {
  if (executable_) executable_->RemoveListener(this);
  executable_ = component;
  if (executable_) executable_->AddListener(this);
  view_->SetTask(executable_ ? this : nullptr);
}

int CCustomExecuteForm::ExecuteModal(CExecutableComponent* component) {
  // Clears the failure flag first, so a failure from an earlier showing does not abort this one.
  view_->ClearFailed();
  SetExecutable(component);
  // The component is the caller's and may be freed before this form: the
  // form lets go of it when the showing ends, however it ends.
  struct Release {
    CCustomExecuteForm* form;
    ~Release() { form->SetExecutable(nullptr); }
  } release{this};
  ShowModal();
  // A failed run ends in delphi::Abort instead of returning a result. Otherwise the result is the
  // component's Result, or 0 when no component was given.
  if (view_->Failed()) delphi::Abort();
  return component ? component->Result() : 0;
}

void CCustomExecuteForm::AfterShow() { view_->AfterShow(); }

void CCustomExecuteForm::Canceled() { view_->Cancel(); }

// Called through the view's task, which exists only while executable_ is set.
void CCustomExecuteForm::Run() { executable_->Execute(); }

void CCustomExecuteForm::Abort() { executable_->Abort(); }

std::string CCustomExecuteForm::DefaultOutputFileName() { return view_->DefaultOutputFileName(delphi::Now()); }

// Proposes a time-based default name in a text-file save dialog. It returns false and writes
// nothing when the user cancels.
bool CCustomExecuteForm::SaveOutput() {
  std::string fileName = DefaultOutputFileName();
  if (!CFileDialog::SaveFile({"Text files"}, {".txt"}, ".txt", {}, &fileName)) return false;
  view_->SaveOutputTo(fileName);
  return true;
}

void CCustomExecuteForm::PrintOutput() { CTextDialog::Print(view_->Output().Text(), 0, "Output"); }

// A bit set on either the attached component or the sender counts. For example, if the attached
// component has no bits and the sender has the bit, the result is true; with no component and a
// null sender, it is false.
bool CCustomExecuteForm::OptionOf(CExecutableComponent* sender, std::uint32_t bit) const {
  if (executable_ && (executable_->Options & bit)) return true;
  return sender && (sender->Options & bit);
}

void CCustomExecuteForm::BeforeExecute(CExecutableComponent*) { view_->RunStarting(); }

void CCustomExecuteForm::AfterExecute(CExecutableComponent*) { view_->RunEnded(); }

void CCustomExecuteForm::Status(CExecutableComponent* sender, const std::string& text) {
  if (Quiet(sender)) return;
  view_->ShowStatus(text);
  // Lets pending events run, so the new status text is painted while the run goes on.
  ProcessMessages();
}

void CCustomExecuteForm::Progress(CExecutableComponent* sender, std::int32_t position, std::int32_t max) {
  // Progress is dropped both for quiet components and for components that ask for no progress.
  // Status and messages are unaffected by the second check.
  if (Quiet(sender) || NoProgress(sender)) return;
  view_->ShowProgress(position, max);
}

void CCustomExecuteForm::Message(CExecutableComponent* sender, const std::string& text) {
  if (Quiet(sender)) return;
  view_->AddOutput(text);
}

// The form itself is the sender: only the shown component's quiet bit counts.
void CCustomExecuteForm::Error(CExecutableComponent*, const std::string& text, std::int32_t code) {
  // A non-zero code is formatted together with the text; a zero code gives the plain error format.
  Message(nullptr, code != 0 ? CFormatMessage::ErrorCode(code, text) : CFormatMessage::Error(text));
}

void CCustomExecuteForm::Aborted(CExecutableComponent* sender) {
  // The note is written only when the user stopped the run and a component is still attached. It
  // goes through the component's NotifyMessage, so it comes back to this form as a Message.
  if (Quiet(sender) || !view_->StoppedByUser() || !executable_) return;
  executable_->NotifyMessage(kTerminatedByUser);
}

void CCustomExecuteForm::Completed(CExecutableComponent*) {}

TExecuteForm::TExecuteForm(TComponent* owner) : CCustomExecuteForm(owner, "TExecuteForm", FoldingDesign()) {}

// Start begins the run through the view, and Stop takes the dialog's cancel path.
TExecuteForm2::TExecuteForm2(TComponent* owner) : CCustomExecuteForm(owner, "TExecuteForm2", ButtonsDesign()) {
  View().Button("btnStart")->SetClickHandler([this] { View().Start(); });
  View().Button("btnStop")->SetClickHandler([this] { Cancel(); });
  View().SetCanHelp([] { return CVclEnvironment::HasHelpHandler(); });
}

CExecuteDialog::CExecuteDialog(TComponent* owner)
    : CExecuteDialog(owner, [](TComponent* o) -> CCustomExecuteForm* { return New<TExecuteForm>(o); }) {}

// The factory lets CExecuteDialog2 put a TExecuteForm2 into the same dialog code. The form is
// created with the dialog as owner.
CExecuteDialog::CExecuteDialog(TComponent* owner, MakeForm makeForm) : CAbstractVclDialog(owner) {
  form_ = makeForm(this);
}

void* CExecuteDialog::FindInterface(const TGUID& iid) {
  if (iid == IExecuteDialog::IID) return static_cast<IExecuteDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

CExecuteDialog2::CExecuteDialog2(TComponent* owner)
    : CExecuteDialog(owner, [](TComponent* o) -> CCustomExecuteForm* { return New<TExecuteForm2>(o); }) {}

void* CExecuteDialog2::FindInterface(const TGUID& iid) {
  if (iid == IExecuteDialog2::IID) return static_cast<IExecuteDialog2*>(this);
  return CExecuteDialog::FindInterface(iid);
}

}  // namespace fw7
