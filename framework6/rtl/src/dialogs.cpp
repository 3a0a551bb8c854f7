/*
 * Offers a static front end to dialog interfaces created through the object manager and owned by a
 * shared application component. A process-wide title captions boxes given no caption, falling back
 * to the product name from the module version info. The message, confirmation, save-file, print,
 * execute and HTML helpers each create a fresh dialog, set it up and show it. They copy results
 * back through optional pointers.
 */
#include "framework6/rtl/dialogs.h"

#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/version.h"

namespace fw6 {

namespace {

// Function-local statics, so the title and application exist from first use; an empty title means
// the product name is used.
std::string& Title() {
  static std::string title;
  return title;
}

TComponent*& Application() {
  static TComponent* application = nullptr;
  return application;
}

}  // namespace

void* CAbstractDialog::FindInterface(const TGUID& iid) {
  if (iid == IDialog::IID) return static_cast<IDialog*>(this);
  return CInterfacedComponent::FindInterface(iid);
}

void CAbstractDialog::SetBounds(int, int, int, int) { throw CUnsupportedOperationException(this, "SetBounds()"); }

template <class I>
IPtr<I> CDialogs::Create() {
  // Each call makes a new dialog owned by the current application component, which may be null.
  return CSystem::ObjectManager()->CreateInterface<I>(Application());
}

std::string CDialogs::GetTitle() {
  if (!Title().empty()) return Title();
  return CSystem::FileService()->ModuleVersionInfo()->ProductName;
}

// Returns the previous title so a caller can restore it; setting an empty title brings back the
// product-name fallback.
std::string CDialogs::SetTitle(const std::string& title) {
  std::string previous = Title();
  Title() = title;
  return previous;
}

TComponent* CDialogs::GetApplication() { return Application(); }

TComponent* CDialogs::SetApplication(TComponent* application) {
  TComponent* previous = Application();
  Application() = application;
  return previous;
}

int CDialogs::MessageBox(const std::string& text, const std::string& caption, bool* showAgain, int options,
                         int buttons) {
  IPtr<IMessageBox> box = Create<IMessageBox>();
  box->SetCaption(caption.empty() ? GetTitle() : caption);
  box->SetButtons(buttons);
  box->SetOptions(options);
  // Without a place to report the answer, the show-again option is removed so the box does not
  // offer it.
  if (!showAgain) box->SetOptions(box->GetOptions() & ~mboShowAgain);
  const int result = box->Show(text);
  // The answer is written back only if the option is still set after the box was shown.
  if (showAgain && (box->GetOptions() & mboShowAgain)) *showAgain = box->GetShowAgain();
  return result;
}

int CDialogs::Message(const std::string& text, int buttons) {
  return MessageBox(text, "", nullptr, mboInformation, buttons);
}

void CDialogs::SimpleBox(const std::string& text, const std::string& caption, int kind) {
  IPtr<IMessageBox> box = Create<IMessageBox>();
  box->SetButtons(mbbOk);
  // Kind 0 shows an error box; any other kind shows a warning.
  box->SetOptions(kind == 0 ? mboError : mboWarning);
  box->SetCaption(caption.empty() ? GetTitle() : caption);
  box->Show(text);
}

void CDialogs::ShowMessage(const std::string& text) { SimpleBox(text, res::SError, 0); }

void CDialogs::Warning(const std::string& text) { SimpleBox(text, res::SWarning, 1); }

bool CDialogs::Confirm(const std::string& text) {
  // Only a Yes answer confirms; any other result counts as no.
  return MessageBox(text, res::SConfirmation, nullptr, mboConfirmation, mbbYesNo) == mrYes;
}

int CDialogs::ConfirmWithCancel(const std::string& text) {
  return MessageBox(text, res::SConfirmation, nullptr, mboConfirmation, mbbYesNoCancel);
}

void CDialogs::AsyncMessage(const std::string& text, const std::string& caption, IPtr<IAsyncMessageBox>& box) {
  box = Create<IAsyncMessageBox>();
  box->SetCaption(caption.empty() ? GetTitle() : caption);
  box->Show(text);
}

bool CDialogs::SaveFile(const std::vector<std::string>& descriptions, int* filterIndex, const std::string& initialDir,
                        std::string* fileName, const std::string& defaultExt,
                        const std::vector<std::string>& extensions) {
  return DoSaveFile(descriptions, filterIndex, initialDir, fileName, defaultExt, extensions);
}

bool CDialogs::DoSaveFile(const std::vector<std::string>& descriptions, int* filterIndex,
                          const std::string& initialDir, std::string* fileName, const std::string& defaultExt,
                          const std::vector<std::string>& extensions) {
  // Descriptions and extensions are paired by index, so their counts must match.
  if (descriptions.size() != extensions.size()) delphi::AssertionFailed(res::SSaveFileMismatch, "KuDialogs");
  IPtr<ISaveFileDialog> dialog = Create<ISaveFileDialog>();
  for (std::size_t i = 0; i < descriptions.size(); ++i) dialog->GetFilter()->AddFilter(descriptions[i], extensions[i], -1);
  dialog->SetDefaultExt(defaultExt);
  // Each optional pointer seeds the dialog and is updated only when the dialog is accepted.
  if (filterIndex) dialog->SetFilterIndex(*filterIndex);
  if (fileName) dialog->SetFileName(*fileName);
  if (!initialDir.empty()) dialog->SetInitialDir(initialDir);
  if (!dialog->Execute()) return false;
  if (fileName) *fileName = dialog->GetFileName();
  if (filterIndex) *filterIndex = dialog->GetFilterIndex();
  return true;
}

void CDialogs::About() { Create<IAboutDialog>()->Execute(); }

bool CDialogs::CanPrintText() { return CObjectManager::IsInterfaceRegistered(ITextPrintDialog::IID); }

void CDialogs::PrintText(const std::string& text, int mode, const std::string& caption) {
  IPtr<ITextPrintDialog> dialog = Create<ITextPrintDialog>();
  if (!caption.empty()) dialog->SetCaption(caption);
  dialog->SetMode(mode);
  dialog->SetText(text);
  dialog->Print();
}

void CDialogs::PreviewText(const std::string& text, const std::string& caption) {
  IPtr<ITextPrintDialog> dialog = Create<ITextPrintDialog>();
  if (!caption.empty()) dialog->SetCaption(caption);
  dialog->SetText(text);
  dialog->Preview();
}

TExecuteState CDialogs::Execute(CExecutableComponent* component, const std::string& caption, TStrings* output,
                               std::uint8_t options) {
  IPtr<IExecuteDialog> dialog = Create<IExecuteDialog>();
  dialog->SetCaption(caption.empty() ? GetTitle() : caption);
  // The flag with value 1 is always added to the dialog's own options and the caller's.
  dialog->SetOptions(dialog->GetOptions() | 1 | options);
  const TExecuteState result = dialog->Execute(component);
  if (output) output->Assign(dialog->GetOutput());
  return result;
}

std::string CDialogs::HtmlDocument(const std::string& text) {
  // The check ignores case and looks anywhere in the text. Otherwise "Hi" becomes
  // "<HTML>\r\n<BODY>\r\nHi\r\n</BODY>\r\n</HTML>".
  if (delphi::UpperCase(text).find("<HTML>") != std::string::npos) return text;
  return "<HTML>\r\n<BODY>\r\n" + text + "\r\n</BODY>\r\n</HTML>";
}

void CDialogs::ShowHTML(const std::string& text) {
  IPtr<IHTMLViewerDialog> dialog = Create<IHTMLViewerDialog>();
  dialog->GetLines()->SetTextStr(HtmlDocument(text));
  dialog->SetOptions(dialog->GetOptions() | 1);
  dialog->Execute();
}

}  // namespace fw6
