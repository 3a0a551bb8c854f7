/*
 * Front ends for dialogs provided through the component factory. Each call creates the interface
 * registered for its dialog, with the application component from SetApplication as owner, then
 * configures it and runs it. Shared state lives for the whole process: the application component
 * and a default caption that is cached on first use and dropped by Finalize. Message-box helpers
 * choose captions, buttons and styles and all go through Show.
 */
#include "framework7/rtl/dialogs.h"

#include <optional>

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_classes.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"
#include "framework7/rtl/vcl_environment.h"

namespace fw7 {

void* CAbstractDialog::FindInterface(const TGUID& iid) {
  if (iid == IDialog::IID) return static_cast<IDialog*>(this);
  return CInterfacedComponent::FindInterface(iid);
}

void CAbstractDialog::SetBounds(int, int, int, int) {
  // Dialogs cannot be positioned, so any call throws a not-implemented exception naming the class.
  throw CNotImplementedException(std::string(ClassName()) + ".SetBounds()");
}

namespace {
struct FrontState {
  TComponent* application = nullptr;
  std::optional<std::string> defaultCaption;
};
FrontState& Front() {
  static auto* state = new FrontState;  // lives to the process end
  return *state;
}
}  // namespace

TComponent* CDialogBox::GetApplication() { return Front().application; }

TComponent* CDialogBox::SetApplication(TComponent* application) {
  // The previous application is returned so the caller can restore it.
  TComponent* previous = Front().application;
  Front().application = application;
  return previous;
}

std::string CDialogBox::GetDefaultCaption() {
  auto& caption = Front().defaultCaption;
  // The environment title is read on first use and kept until Finalize.
  if (!caption) caption = CVclEnvironment::GetTitle();
  return *caption;
}

void CDialogBox::ShowAbout() { CComponentFactory::Create<IAboutDialog>(GetApplication())->Execute(); }

void CDialogBox::Finalize() { Front().defaultCaption.reset(); }

int CMessageBox::Show(const std::string& text, const std::string& caption, int buttons, int style, bool* showAgain) {
  IPtr<IMessageBox> box = CComponentFactory::Create<IMessageBox>(CDialogBox::GetApplication());
  box->SetCaption(caption.empty() ? CDialogBox::GetDefaultCaption() : caption);
  box->SetButtons(buttons);
  // Without a showAgain pointer the check-box style bit is cleared, since no answer could be
  // returned.
  if (!showAgain) style &= ~message_box::ShowAgainCheck;
  box->SetStyle(style);
  const int result = box->Execute(text);
  // The answer is written back only when the check box was requested and a pointer was given.
  if ((style & message_box::ShowAgainCheck) && showAgain) *showAgain = box->GetShowAgain();
  return result;
}

int CMessageBox::Information(const std::string& text, int buttons) {
  // Information always uses the default caption.
  return Show(text, CDialogBox::GetDefaultCaption(), buttons, message_box::Information);
}

int CMessageBox::ShowMessage(const std::string& text, const std::string& caption, int buttons) {
  return Show(text, caption, buttons, message_box::Information);
}

void CMessageBox::Error(const std::string& text, const std::string& caption) {
  // An empty caption is replaced by the resource text. Empty captions in Show itself fall back to
  // the default caption.
  Show(text, caption.empty() ? res::SError : caption, message_box::ButtonsOk, message_box::Error);
}

void CMessageBox::Warning(const std::string& text, const std::string& caption) {
  Show(text, caption.empty() ? res::SWarning : caption, message_box::ButtonsOk, message_box::Warning);
}

bool CMessageBox::Confirm(const std::string& text, const std::string& caption) {
  // Only a Yes answer counts, so No or closing the box gives false.
  return Show(text, caption.empty() ? res::SConfirmation : caption, message_box::ButtonsYesNo,
              message_box::Confirmation) == mrYes;
}

int CMessageBox::Ask(const std::string& text, const std::string& caption) {
  // The raw result is returned so the caller can tell Yes, No and Cancel apart.
  return Show(text, caption.empty() ? res::SConfirmation : caption, message_box::ButtonsYesNoCancel,
              message_box::Confirmation);
}

bool CFileDialog::SaveFile(const std::vector<std::string>& descriptions, const std::vector<std::string>& extensions,
                           const std::string& defaultExt, const std::string& initialDir, std::string* fileName,
                           int* filterIndex) {
  // descriptions and extensions are parallel lists, so their lengths must match.
  if (descriptions.size() != extensions.size()) AssertionFailed(res::SSaveFileMismatch);
  IPtr<ISaveFileDialog> dialog = CComponentFactory::Create<ISaveFileDialog>(CDialogBox::GetApplication());
  // Filters are added in list order, pairing each description with the extension at the same
  // index.
  for (std::size_t i = 0; i < descriptions.size(); ++i) dialog->GetFilter()->Add(descriptions[i], extensions[i], -1);
  dialog->SetDefaultExt(defaultExt);
  if (filterIndex) dialog->SetFilterIndex(*filterIndex);
  if (fileName) dialog->SetFileName(*fileName);
  if (!initialDir.empty()) dialog->SetInitialDir(initialDir);
  const bool result = dialog->Execute();
  // fileName and filterIndex change only when the dialog returns true, so on cancel they keep the
  // caller's values.
  if (result) {
    if (fileName) *fileName = dialog->GetFileName();
    if (filterIndex) *filterIndex = dialog->GetFilterIndex();
  }
  return result;
}

// Printing is offered only when a print-dialog class is registered with the factory.
bool CTextDialog::CanPrint() { return CComponentFactory::Find(ITextPrintDialog::IID) != nullptr; }

void CTextDialog::Print(const std::string& text, int options, const std::string& caption) {
  IPtr<ITextPrintDialog> dialog = CComponentFactory::Create<ITextPrintDialog>(CDialogBox::GetApplication());
  // An empty caption leaves the dialog's own caption in place.
  if (!caption.empty()) dialog->SetCaption(caption);
  dialog->SetOptions(options);
  dialog->SetText(text);
  dialog->Print();
}

void CTextDialog::Preview(const std::string& text, const std::string& caption) {
  IPtr<ITextPrintDialog> dialog = CComponentFactory::Create<ITextPrintDialog>(CDialogBox::GetApplication());
  if (!caption.empty()) dialog->SetCaption(caption);
  dialog->SetText(text);
  dialog->Preview();
}

}  // namespace fw7
