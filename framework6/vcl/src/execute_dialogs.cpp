/*
 * Runs an executable component inside a modal form that shows its status, progress and output. The
 * form registers itself as the component's listener, so the component's start, step, status,
 * progress, output, error, abort and finish calls land on the form, which passes them to a view
 * that owns the widgets named by the settings built here. ExecuteModal clears the view's failure,
 * attaches the component, arms the after-show step, shows the form modally and detaches the
 * component when the showing ends. Two designs are set up here: a folding one, and one with start,
 * stop, done and help buttons.
 */
#include "framework6/vcl/execute_dialogs.h"

#include "delphi/date_time.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {
namespace {

// The names are the designed widget names the view binds to. They must match the child names on
// the TExecuteForm layout.
vcl::TExecuteSettings FoldingDesign() {
  vcl::TExecuteSettings s;
  s.design = vcl::TExecuteDesign::Folding;
  s.names.status = "L_Status";
  s.names.bar = "ProgressBar1";
  s.names.progress = "L_Progress";
  s.names.output = "M_Message";
  s.names.save = "BB_SaveOutput";
  s.names.print = "BB_PrintOutput";
  s.names.ok = "BB_Ok";
  s.names.cancel = "BB_Cancel";
  s.names.outputGroup = "GB_Output";
  // The output shows when the run ends; an abort closes the form too.
  s.unfoldOnOutput = false;
  s.abortCloses = true;
  s.stamp = vcl::TOutputStamp::LettersAndDigits;
  return s;
}

// Starts from the folding settings, so it keeps their output widgets, unfold and abort rules and
// stamp. The stop button is the same BB_Cancel widget as cancel, captioned Cancel.
vcl::TExecuteSettings ButtonsDesign() {
  vcl::TExecuteSettings s = FoldingDesign();
  s.design = vcl::TExecuteDesign::Buttons;
  s.names.infoGroup = "GB_Info";
  s.names.info = "P_Info";
  s.names.statusGroup = "GB_Status";
  s.names.start = "BB_Start";
  s.names.stop = "BB_Cancel";
  s.names.stopCaption = "Cancel";
  s.names.done = "BB_Done";
  s.names.help = "BB_Help";
  return s;
}

}  // namespace

CCustomExecuteForm::CCustomExecuteForm(TComponent* owner, const std::string& className,
                                       const vcl::TExecuteSettings& settings)
    : CDialog(owner, className, "Executing"), view_(std::make_unique<vcl::TExecuteView>(*this, settings)) {
  // RunAfterShow makes CForm start its after-show timer on the first non-spontaneous show, which
  // leads to AfterShow below.
  RunAfterShow = true;
  view_->SaveButton().SetClickHandler([this] { SaveOutput(); });
  view_->PrintButton().SetClickHandler([this] { PrintOutput(); });
  // The view asks CDialogs at call time whether text can be printed.
  view_->SetCanPrint([] { return CDialogs::CanPrintText(); });
}

void CCustomExecuteForm::BeforeDestruction() {
  // Unregistering before the dialog teardown keeps the component from calling into a form that is
  // being destroyed.
  SetExecutable(nullptr);
  CDialog::BeforeDestruction();
}

void* CCustomExecuteForm::FindInterface(const TGUID& iid) {
  if (iid == IExecuteListener::IID) return static_cast<IExecuteListener*>(this);
  return CDialog::FindInterface(iid);
}

void CCustomExecuteForm::SetExecutable(CExecutableComponent* component) {
  // The form listens to at most one component: the old one is dropped before the new one is added,
  // and null detaches and leaves the view with no task.
  if (executable_) executable_->RemoveListener(this);
  executable_ = component;
  if (executable_) executable_->AddListener(this);
  view_->SetTask(executable_ ? this : nullptr);
}

TExecuteState CCustomExecuteForm::ExecuteModal(CExecutableComponent* component) {
  view_->ClearFailed();
  SetExecutable(component);
  // Every execution runs on its own showing, also on a dialog used again.
  RearmAfterShow();
  // The component is the caller's and may be freed before this form: the
  // form lets go of it when the showing ends, however it ends.
  struct Release {
    CCustomExecuteForm* form;
    ~Release() { form->SetExecutable(nullptr); }
  } release{this};
  ShowModal();
  // The state is read before Release detaches the component; with no component the result is
  // esIdle.
  return component ? component->State() : esIdle;
}

// The run's exception goes on to the timer's guard, which shows it in the
// application's error box.
void CCustomExecuteForm::AfterShow() { view_->AfterShow(); }

void CCustomExecuteForm::Cancel() {
  // When the view's Cancel returns true, the dialog stays open; only otherwise does the modal
  // result become cancel.
  if (!view_->Cancel()) CDialog::Cancel();
}

std::string CCustomExecuteForm::DefaultOutputFileName() { return view_->DefaultOutputFileName(delphi::Now()); }

// Proposes a name built from the current time and returns false, saving nothing, when the user
// cancels the save dialog.
bool CCustomExecuteForm::SaveOutput() {
  std::string fileName = DefaultOutputFileName();
  if (!CDialogs::SaveFile({"Text files"}, nullptr, "", &fileName, ".txt", {".txt"})) return false;
  view_->SaveOutputTo(fileName);
  return true;
}

void CCustomExecuteForm::PrintOutput() { CDialogs::PrintText(view_->Output().Text(), 0, "Output"); }

void CCustomExecuteForm::Start(CExecutableComponent*) { view_->RunStarting(); }

// Each step pumps the event queue, so the form keeps repainting and taking clicks between steps.
void CCustomExecuteForm::Step(CExecutableComponent*) { ProcessMessages(); }

void CCustomExecuteForm::Finish(CExecutableComponent*) { view_->RunEnded(); }

void CCustomExecuteForm::Status(CExecutableComponent*, const std::string& text) { view_->ShowStatus(text); }

void CCustomExecuteForm::Progress(CExecutableComponent*, std::int32_t position, std::int32_t total) {
  view_->ShowProgress(position, total);
}

void CCustomExecuteForm::Output(CExecutableComponent*, const std::string& text) { view_->AddOutput(text); }

void CCustomExecuteForm::Error(CExecutableComponent*, const std::string& text, std::int32_t code) {
  view_->AddOutput(ErrorText(text, code));
}

void CCustomExecuteForm::Abort(CExecutableComponent*) {
  // Only a stop by the user adds the termination line; an abort from elsewhere adds nothing.
  if (view_->StoppedByUser() && executable_) executable_->ShowOutput("Terminated by user");
}

void CCustomExecuteForm::Done(CExecutableComponent*) {}

TExecuteForm::TExecuteForm(TComponent* owner) : CCustomExecuteForm(owner, "TExecuteForm", FoldingDesign()) {
  // The modal result is cleared first, so the click alone does not close the form; Cancel then
  // lets the view decide.
  View().Button("BB_Cancel")->SetClickHandler([this] {
    SetModalResult(vcl::mrNone);
    Cancel();
  });
}

TExecuteForm2::TExecuteForm2(TComponent* owner) : CCustomExecuteForm(owner, "TExecuteForm2", ButtonsDesign()) {
  // In this design BB_Cancel is also the stop button, so both paths go through Cancel.
  View().Button("BB_Start")->SetClickHandler([this] { View().Start(); });
  View().Button("BB_Cancel")->SetClickHandler([this] { Cancel(); });
}

void* CExecuteDialog::FindInterface(const TGUID& iid) {
  if (iid == IExecuteDialog::IID) return static_cast<IExecuteDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

void* CExecuteDialog2::FindInterface(const TGUID& iid) {
  if (iid == IExecuteDialog2::IID) return static_cast<IExecuteDialog2*>(this);
  // Falling back to CExecuteDialog means this dialog also answers IExecuteDialog.
  return CExecuteDialog::FindInterface(iid);
}

}  // namespace fw6
