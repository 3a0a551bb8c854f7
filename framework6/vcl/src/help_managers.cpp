/*
 * Shows help for forms and context numbers from a compiled HTML help file or a WinHelp file. The
 * base manager finds a context from a form's HelpContext. The application manager first looks up
 * the class name in a sorted name=value list, then lets the component adjust the context, or adds
 * a wizard page index or the current tab of the first direct page control. ShowHelp reads the file
 * name from the Help settings, tries it as .chm and then as .hlp, remembers a file that exists as
 * the application help file, and reports a missing file, or in test mode a missing context.
 */
#include "framework6/vcl/help_managers.h"

#include <QTabWidget>

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/forms.h"
#include "platform/file.h"
#include "platform/shell.h"

namespace fw6 {
namespace {

bool FileExists(const std::string& name) {
  // Any failure of the attribute query reads as absent, and a directory does not count as a file.
  const win::DWORD a = win::GetFileAttributesA(name.c_str());
  return a != win::INVALID_FILE_ATTRIBUTES && !(a & win::FILE_ATTRIBUTE_DIRECTORY);
}

// Matches case-insensitively, and only when no path separator follows the last dot: for
// C:\a.b\help the dot is followed by a backslash, so the name has no extension.
bool HasExtension(const std::string& name, const char* ext) {
  const auto dot = name.find_last_of('.');
  return dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos &&
         delphi::SameText(name.substr(dot), ext);
}

std::string& ApplicationHelpFileSlot() {
  // A function-local static, shared by every help manager and created on first use.
  static std::string fileName;
  return fileName;
}

// A form is known by its form class name, any other component by its class.
std::string ComponentClassName(TComponent* component) {
  // A CForm gives the class name it was built with, such as TExecuteForm.
  if (auto* form = dynamic_cast<CForm*>(component)) return form->vcl::TForm::ClassName();
  return component->ClassName();
}

}  // namespace

// CAbstractHelpManager

bool CAbstractHelpManager::HandleHelpCommand(std::uint16_t command, int data, bool& callHelp) {
  // Only HELP_CONTEXT is handled; callHelp is cleared, so the caller does not also call the system
  // help.
  if (command != win::HELP_CONTEXT) return false;
  callHelp = false;
  return ShowHelp(data);
}

bool CAbstractHelpManager::TestMode() { return SystemSettings()->ReadBool("Help", "TestMode", false); }

IPtr<IProperties> CAbstractHelpManager::SystemSettings() {
  // Settings set on the manager take precedence over the system properties.
  return systemSettings_ ? systemSettings_ : CSystem::Properties();
}

void CAbstractHelpManager::ShowFormHelp(TComponent* form) { ShowHelp(GetHelpContext(form)); }

// CWinHelpManager

const std::string& CWinHelpManager::ApplicationHelpFile() { return ApplicationHelpFileSlot(); }

void CWinHelpManager::SetApplicationHelpFile(const std::string& fileName) { ApplicationHelpFileSlot() = fileName; }

int CWinHelpManager::GetHelpContext(TComponent* component) {
  auto* form = dynamic_cast<CForm*>(component);
  // Null and non-form components give 0, which ShowHelp treats as a request for the contents.
  return form ? form->HelpContext : 0;
}

std::string CWinHelpManager::HelpFileName() {
  std::string name;
  // The Help/FileName setting defaults to the remembered application help file; an empty result
  // falls back to the application context's file.
  SystemSettings()->ReadString("Help", "FileName", name, false, ApplicationHelpFile());
  return name.empty() ? CAppSystem::AppContext()->HelpFileName() : name;
}

bool CWinHelpManager::ShowHelp(int context) {
  using namespace win;
  std::string name = HelpFileName();
  bool shown = false;
  // A context opens its topic and falls back to the table of contents, except in test mode, where
  // a missing topic has to be reported.
  if (FileExists(name) && HasExtension(name, ".chm")) {
    SetApplicationHelpFile(name);
    if (context != 0) {
      shown = HtmlHelpA(nullptr, name.c_str(), HH_HELP_CONTEXT, DWORD_PTR(context)) != nullptr;
      if (!shown && !TestMode()) shown = HtmlHelpA(nullptr, name.c_str(), HH_DISPLAY_TOC, 0) != nullptr;
    } else {
      shown = HtmlHelpA(nullptr, name.c_str(), HH_DISPLAY_TOC, 0) != nullptr;
    }
  }
  if (!shown) {
    if (name.empty()) name = HelpFileName();
    // For .hlp, context 0 opens the finder; a topic that fails falls back to the finder, except in
    // test mode.
    if (FileExists(name) && HasExtension(name, ".hlp")) {
      SetApplicationHelpFile(name);
      if (context == 0) {
        shown = WinHelpA(nullptr, name.c_str(), HELP_FINDER, 0);
      } else {
        shown = WinHelpA(nullptr, name.c_str(), HELP_CONTEXT, ULONG_PTR(context));
        if (!shown && !TestMode()) shown = WinHelpA(nullptr, name.c_str(), HELP_FINDER, ULONG_PTR(context));
      }
    }
  }
  if (shown) return true;
  // Without a help file the user is told so, as for a help file that is gone.
  const std::string missing = ApplicationHelpFile().empty() ? name : ApplicationHelpFile();
  // Outside test mode a message appears only when the file is gone, so a present file that failed
  // to show gives no message.
  if (TestMode())
    CDialogs::Message(delphi::Format("Help ID# %d not found", context), mbbOk);
  else if (!missing.empty() && !FileExists(missing))
    CDialogs::Message(delphi::Format("File '%s' not found.", missing), mbbOk);
  return false;
}

void CWinHelpManager::HelpOnHelp() { win::WinHelpA(nullptr, nullptr, win::HELP_HELPONHELP, 0); }

// CCustomAppHelpManager

CCustomAppHelpManager::CCustomAppHelpManager(TComponent* owner)
    : CWinHelpManager(owner), contexts_(New<TStringList>()) {}

// The list is filled once the subclass exists, so its LoadHelpContexts runs.
void CCustomAppHelpManager::AfterConstruction() {
  CWinHelpManager::AfterConstruction();
  LoadHelpContexts(*contexts_);
  contexts_->Sort();
}

int CCustomAppHelpManager::GetHelpContext(TComponent* component) {
  // Null gives 0.
  if (!component) return 0;
  const int index = contexts_->IndexOfName(ComponentClassName(component));
  // A listed class name takes precedence over the form's HelpContext; the value is read with
  // StrToInt.
  int context = index >= 0 ? delphi::StrToInt(contexts_->ValueFromIndex(index))
                           : CWinHelpManager::GetHelpContext(component);
  // A component with IHelpContext has the last word, and the page adjustments are skipped.
  if (IPtr<IHelpContext> adjusting = QueryAs<IHelpContext>(static_cast<IInterface*>(component)))
    return adjusting->GetHelpContext(context);
  // For example, context 100 on wizard page 2 gives 102.
  if (auto* wizard = dynamic_cast<IWizardPosition*>(component)) return context + wizard->CurrentPageIndex();
  // The first page control that sits directly on the component decides.
  if (auto* widget = dynamic_cast<QWidget*>(component))
    if (auto* pages = widget->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (pages->currentIndex() >= 0) context += pages->currentIndex();
  return context;
}

}  // namespace fw6
