/*
 * Text viewer form built on a shared view. The constructor gives the view its settings and
 * callbacks for saving, asking, file dialogs, reading and writing settings, printing and
 * previewing, then hides search and auto text. Showing the form tells the view, and Execute
 * reports success when the text was read-only or saved.
 */
#include "framework6/vcl/text_viewer.h"

#include <QMenu>
#include <QShowEvent>
#include <QTextEdit>

#include "framework6/vcl/app_system.h"
#include "vcl/controls.h"

namespace fw6 {

namespace {
constexpr const char* kTextFiles = "Text files";
constexpr const char* kTextExt = ".txt";
}  // namespace

TTextViewerForm::TTextViewerForm(TComponent* owner)
    : CDialog(owner, "TTextViewerForm", "Text Viewer"),
      view_(*this, {"Memo1", "StatusBar1", 2, 4, 16, {"A_"}}),
      openDialog_(vcl::TFileDialogKind::Open) {
  view_.SetOptions(20);
  view_.OnSave = [this] {
    // OnSave is read at call time, so a handler set after construction is still used.
    if (OnSave) OnSave(this);
  };
  // Tells the view whether a save handler is set.
  view_.HasSaveHandler = [this] { return bool(OnSave); };
  view_.OnAsk = [](const std::string& question) { return CDialogs::ConfirmWithCancel(question); };
  // Both dialogs offer "Text files (*.txt)|*.txt" with ".txt" as default extension.
  view_.OnSaveDialog = [](std::string& fileName) {
    return CDialogs::SaveFile({kTextFiles}, nullptr, "", &fileName, kTextExt, {kTextExt});
  };
  openDialog_.SetDefaultExt(kTextExt);
  view_.OnOpenDialog = [this](std::string& fileName) {
    // A cancelled open dialog returns false and leaves fileName untouched.
    if (!openDialog_.Execute(CFileFilter::BuildFilter(kTextFiles, {kTextExt}))) return false;
    fileName = openDialog_.FileName;
    return true;
  };
  view_.OnReadSetting = [](const std::string& section, const std::string& key) {
    // The value starts empty and is returned as ReadString leaves it.
    std::string value;
    CAppSystem::Properties()->ReadString(section, key, value);
    return value;
  };
  view_.OnWriteSetting = [](const std::string& section, const std::string& key, const std::string& value) {
    CAppSystem::Properties()->WriteString(section, key, value);
  };
  // Memo1 is a plain memo: its search ignores the find options.
  view_.Handler().ExactFind = true;
  view_.Handler().OnPrint = [](const std::string& text) { CDialogs::PrintText(text, 0, ""); };
  view_.Handler().OnPreview = [](const std::string& text) { CDialogs::PreviewText(text, ""); };
  view_.Handler().CanPrint = [] { return CDialogs::CanPrintText(); };
  auto* cancel = new vcl::TAction(this, "actCancel", "Cancel");
  cancel->SetExecuteHandler([this] { CancelEditing(); });
  // This generation has no search and no auto text.
  (new vcl::TAction(this, "actAutoText", "Auto Text..."))->setVisible(false);
  view_.Action("A_SearchFind")->setVisible(false);
  // The Search menu is found by its title.
  for (QMenu* menu : findChildren<QMenu*>())
    if (menu->title() == "&Search") menu->menuAction()->setVisible(false);
  view_.ShowPicturesOnly({"A_FileNew", "A_FileOpen", "A_FileSave", "A_FilePrintPreview", "A_FilePrint", "A_EditCopy",
                          "A_EditCut", "A_EditPaste", "A_EditUndo", "A_EditDelete"});
}

void TTextViewerForm::CancelEditing() {
  // With the modified flag cleared first, the view's close sees no unsaved changes.
  view_.Editor().document()->setModified(false);
  view_.Close();
}

void TTextViewerForm::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  // Only shows started by the program reach the view.
  if (!event->spontaneous()) view_.Showing();
}

bool TTextViewerForm::Execute() {
  ShowModal();
  // A modal run counts as success when the text was read-only or saved.
  return view_.ReadOnly() || view_.Saved;
}

}  // namespace fw6
