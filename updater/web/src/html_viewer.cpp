/*
 * Implements the viewer form, which puts a tool bar of four actions above the update program's
 * browser control and, on each show the program asks for, displays one source: the address, else
 * an existing file, else the lines. The form's URL, FileName and lines are plain state set by the
 * caller or by CHTMLViewerDialog2, which passes its interface properties through to the form it
 * creates as its control. CHTMLPrintPreviewDialog2 keeps its own copy of that kind of state. It
 * either hands a document to the external viewer found in its folder, recording a successful
 * launch in a process-wide flag, or builds a new form and runs it modally. FinalizeWeb reads that
 * flag at program end.
 */
#include "updater/html_viewer.h"

#include <QShowEvent>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework6/rtl/file_service.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/shell_service.h"
#include "framework6/rtl/system.h"
#include "platform/file.h"
#include "platform/window.h"
#include "vcl/controls.h"
#include "vcl/tool_glyphs.h"

namespace rumbo {
namespace {

// True only for a non-empty name of an existing entry that is not a directory; a failed attribute
// query counts as no file.
bool IsFile(const std::string& name) {
  if (name.empty()) return false;
  const win::DWORD attributes = win::GetFileAttributesA(name.c_str());
  return attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// A document larger than the browser shows is refused, not read.
std::string ReadDocument(const std::string& fileName) {
  // A missing file reports through the error code rather than an exception, so it ends in the same
  // CRuntimeException as a file above the control's size limit.
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  if (error || size > std::uintmax_t(vcl::TWebBrowser::kMaxDocumentBytes))
    throw fw6::CRuntimeException("Cannot read file '" + fileName + "'");
  std::ifstream in(fileName, std::ios::binary);
  // The whole file is read in binary, so its line breaks reach the caller unchanged.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One tool bar action: the object name that Action looks it up by, its caption with the ampersand
// marking the accelerator, and its picture.
struct ActionRow {
  const char* name;
  const char* caption;
  const char* glyph;  // the standard file action's picture; none: the close button's
};
// The order here is the tool bar's order from left to right.
const ActionRow kActions[] = {
    {"A_Preview", "Pre&view", "FilePrintPreview"},
    {"A_Print", "&Print", "FilePrint"},
    {"A_SaveAs", "Save &As...", "FileSave"},
    {"A_Close", "&Close", nullptr},
};

// Set when an external viewer launch reports success and never cleared; shared by every print
// preview dialog of the process and read by FinalizeWeb.
bool viewerStarted = false;

}  // namespace

// THtmlViewerForm2

THtmlViewerForm2::THtmlViewerForm2(fw6::TComponent* owner)
    : fw6::CDialog(owner, "THtmlViewerForm2", "HTML Viewer"), lines_(fw6::New<fw6::CStringList>()) {
  // Zero margins and spacing let the tool bar and the browser fill the form edge to edge.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (const ActionRow& row : kActions) {
    // Each action is parented to the form and named from the table, so Action finds it with
    // findChild.
    auto* action = new vcl::TAction(this, row.name, row.caption);
    action->setIcon(row.glyph != nullptr ? vcl::ToolGlyph(row.glyph, *this)
                                         : style()->standardIcon(QStyle::SP_DialogCloseButton));
    toolBar_->addAction(action);
  }
  layout->addWidget(toolBar_);
  browser_ = new KuWebBrowser(this, "WebBrowser1");
  // The form always loads its lines straight into the document, whatever the settings say, so it
  // never writes a temporary file.
  browser_->TempDocumentEnabled = false;
  browser_->SetHidePopupMenu(true);
  // Stretch factor 1 gives the browser all the height the tool bar does not take.
  layout->addWidget(browser_, 1);
  resize(640, 480);
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

  // Handlers are bound after the loop because Action can only find actions that already exist.
  Action("A_Preview")->SetExecuteHandler([this] { browser_->Preview(); });
  Action("A_Print")->SetExecuteHandler([this] { browser_->Print(true); });
  Action("A_SaveAs")->SetExecuteHandler([this] { SaveAs(); });
  // Close cancels the form, so a modal run ends with the cancel result, which the tests see as 2.
  Action("A_Close")->SetExecuteHandler([this] { Cancel(); });
  // A new selection can change which commands the browser enables, so the action states are
  // refreshed on each change.
  connect(browser_, &QTextEdit::selectionChanged, this, [this] { UpdateActions(); });
}

THtmlViewerForm2::~THtmlViewerForm2() = default;

// Returns null for a name that is not in the table.
vcl::TAction* THtmlViewerForm2::Action(const char* name) const {
  return findChild<vcl::TAction*>(QString::fromLatin1(name));
}

void THtmlViewerForm2::SetOptions(int options) {
  options_ = options;
  // Only bit 0 is read here: when it is set the tool bar is hidden. Other bits are kept in
  // options_ but change nothing in this form.
  toolBar_->setVisible(!(options & 1));
}

void THtmlViewerForm2::UpdateActions() {
  Action("A_Preview")->setEnabled(browser_->CanPreview());
  Action("A_Print")->setEnabled(browser_->CanPrint());
  // Save As needs a file or lines to write and stays off whenever an address is set, even when a
  // file and lines are present too. An http address with an existing FileName still leaves it
  // disabled.
  Action("A_SaveAs")->setEnabled(URL.empty() && (IsFile(FileName) || lines_->Count() > 0));
}

void THtmlViewerForm2::ShowContent() {
  // One source is shown, in this priority; with none of the three nothing is loaded and the
  // control keeps what it had.
  if (!URL.empty())
    browser_->Navigate(URL);
  else if (IsFile(FileName))
    browser_->Navigate("file://" + std::filesystem::absolute(FileName).string());
  else if (lines_->Count() > 0)
    browser_->LoadHTML(lines_->Text());
}

bool THtmlViewerForm2::SaveAs() {
  // An existing file suggests its own name without the folder; lines start with an empty name.
  std::string target = IsFile(FileName) ? std::filesystem::path(FileName).filename().string() : std::string();
  // A cancelled dialog returns false and touches no file; on acceptance target holds the chosen
  // name.
  if (!fw6::CDialogs::SaveFile({"HTML files"}, nullptr, "", &target, ".htm", {"*.htm;*.html"})) return false;
  if (IsFile(FileName)) {
    // Overwriting is allowed, so an older target is replaced. Copying the file onto itself fails,
    // and that failure raises while the file stays intact.
    if (!win::CopyFileA(FileName.c_str(), target.c_str(), win::FALSE))
      throw fw6::CRuntimeException("Cannot save file '" + target + "'");
  } else {
    // The lines are written as text and replace an older file of that name entirely.
    fw6::CSystem::FileService()->SaveTextToFile(target, lines_->Text());
  }
  return true;
}

void THtmlViewerForm2::showEvent(QShowEvent* event) {
  fw6::CDialog::showEvent(event);
  // Spontaneous shows come from the window system, for example when a window is restored. Only a
  // show the program requests reloads the content and refreshes the actions.
  if (event->spontaneous()) return;
  // Content is loaded before the actions are updated, since Save As and the browser commands
  // depend on what is shown.
  ShowContent();
  UpdateActions();
}

// CHTMLViewerDialog2

void* CHTMLViewerDialog2::FindInterface(const fw6::TGUID& iid) {
  // Only the viewer dialog interface is answered here; other identifiers go to the base class.
  if (iid == fw6::IHTMLViewerDialog::IID) return static_cast<fw6::IHTMLViewerDialog*>(this);
  return fw6::CAbstractVclDialog::FindInterface(iid);
}

// Form() relies on this control being a THtmlViewerForm2 when it casts Control() back.
vcl::TForm* CHTMLViewerDialog2::CreateControl() { return fw6::New<THtmlViewerForm2>(nullptr); }

// CHTMLPrintPreviewDialog2

CHTMLPrintPreviewDialog2::CHTMLPrintPreviewDialog2(fw6::TComponent* owner)
    : fw6::CAbstractDialog(owner),
      ViewerFolder(fw6::CSystem::FileService()->GetApplicationFolder()),
      caption_(fw6::CDialogs::GetTitle()),
      lines_(fw6::New<fw6::CStringList>()) {}

// Only the print preview interface is answered here; other identifiers go to the base class.
void* CHTMLPrintPreviewDialog2::FindInterface(const fw6::TGUID& iid) {
  if (iid == IHTMLPrintPreviewDialog::IID) return static_cast<IHTMLPrintPreviewDialog*>(this);
  return fw6::CAbstractDialog::FindInterface(iid);
}

bool CHTMLPrintPreviewDialog2::ViewerStarted() { return viewerStarted; }

// The viewer is taken from the program's folder only, never from the search
// path or the current folder, where another program could stand in for it.
void CHTMLPrintPreviewDialog2::Execute() {
  auto* files = fw6::CSystem::FileService();
  // The viewer's full name is the folder with a trailing separator ensured, then the fixed program
  // name; it is used only when that entry is an existing file.
  const std::string viewer = files->IncludeTrailingSeparator(ViewerFolder) + "Veskara";
  if (IsFile(viewer)) {
    std::string document = fileName_;
    // Without a file name the lines are first written to a new temporary document, which the
    // viewer then opens.
    if (document.empty()) {
      // Temporary names come only from the platform file service. With another service, or with an
      // empty name, nothing is launched and an exception is raised.
      auto* service = dynamic_cast<fw6::CWinFileService*>(files);
      if (service) document = service->TempFileName(service->NewTempFileName());
      if (document.empty()) throw fw6::CRuntimeException("Cannot create a temporary document");
      files->SaveTextToFile(document, lines_->Text());
    }
    auto* shell = fw6::CSystem::ShellService();
    // The document is quoted so that a path with spaces arrives as one argument. The flag is set
    // only on reported success. A failed launch returns quietly and does not fall back to the
    // built-in form.
    if (shell->Succeeded(shell->ShellExecute(viewer, "\"" + document + "\"", false, "open"))) viewerStarted = true;
    return;
  }
  // The form is owned here and destroyed when Execute returns.
  fw6::TOwned<THtmlViewerForm2> form(fw6::New<THtmlViewerForm2>(nullptr));
  // The document title takes precedence over the dialog caption, which defaults to the dialogs'
  // title.
  form->SetCaption(text_.empty() ? caption_ : text_);
  // An existing file is read into the form's lines rather than navigated to, so the form shows it
  // through LoadHTML; a file above the control's limit raises here.
  if (IsFile(fileName_))
    form->Lines().SetTextStr(ReadDocument(fileName_));
  else
    form->Lines().Assign(lines_.get());
  // The modal result is dropped, since this Execute returns nothing.
  form->ShowModal();
}

// Each window is asked synchronously, so the next search no longer finds it;
// the search is bounded: a viewer that refuses to close cannot hold the
// program's end.
void FinalizeWeb() {
  // When this process launched no viewer, no window is looked for.
  if (!viewerStarted) return;
  // At most 16 windows are asked to close: with 20 open, 4 remain.
  for (int asked = 0; asked < 16; ++asked) {
    const win::HWND window = win::FindWindowA("THTMLViewerMainForm", nullptr);
    if (!window) break;
    win::SendMessageA(window, win::WM_CLOSE, 0, 0);
  }
}

}  // namespace rumbo
