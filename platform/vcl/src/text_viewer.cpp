/*
 * Builds a plain-text viewer and editor window around a QTextEdit and connects its menu and tool
 * bar actions to it. TEditHandler finds prefixed actions on a form by name and gives each an
 * execute handler that acts on the current editor. It recomputes their enabled, visible and
 * checked states whenever the editor's selection, text or undo state changes. TTextViewerView
 * creates the menu bar, tool bar, editor and status panels, lets a TEditHandler bind the shared
 * edit actions, then attaches its own file and font actions. Options, showing and closing go
 * through SetOptions, Showing and Close, and closing asks before discarding modified text unless
 * the view is read-only.
 */
#include "vcl/text_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "vcl/engines/rtf_reader.h"
#include "vcl/guard.h"
#include "vcl/text.h"
#include "vcl/tool_glyphs.h"

namespace vcl {
namespace {
// The save question's answers, as modal results.
constexpr int kAnswerYes = 6;
}  // namespace

// The find dialog: forward only, as the up/down choice is off.
class TFindForm : public TForm {
 public:
  // The handler owns this form through find_, so the captured reference lives as long as the form.
  // Each Find Next click reads the text box and both check boxes afresh.
  explicit TFindForm(TEditHandler& handler) : TForm("TFindDialog", "Find") {
    edit = new QLineEdit(this);
    edit->setObjectName("edtFind");
    edit->setGeometry(8, 8, 240, 22);
    matchCase = new QCheckBox("Match &case", this);
    matchCase->setObjectName("chkMatchCase");
    matchCase->setGeometry(8, 36, 120, 20);
    wholeWord = new QCheckBox("Match &whole word only", this);
    wholeWord->setObjectName("chkWholeWord");
    wholeWord->setGeometry(8, 58, 180, 20);
    auto* next = new TButton(this, "btnFindNext", "&Find Next");
    next->setGeometry(256, 8, 75, 25);
    next->setDefault(true);
    next->SetClickHandler([this, &handler] {
      handler.FindText(FromQt(edit->text()), matchCase->isChecked(), wholeWord->isChecked());
    });
    setFixedSize(340, 86);
  }
  QLineEdit* edit;
  QCheckBox* matchCase;
  QCheckBox* wholeWord;
};

namespace {
// Pairs an action's unprefixed name with the group that binds it; Bind(group, ...) takes only the
// rows of its own group.
struct TEditActionRow {
  TEditHandler::TActionGroup group;
  const char* name;
};
// The names are looked up with each of the handler's prefixes in front, e.g. prefix "A_" and
// "EditCopy" find the action named "A_EditCopy". A name with no matching action is skipped.
const TEditActionRow kEditActions[] = {
    {TEditHandler::TActionGroup::File, "FilePrintPreview"}, {TEditHandler::TActionGroup::File, "FilePrint"},
    {TEditHandler::TActionGroup::Edit, "EditUndo"},         {TEditHandler::TActionGroup::Edit, "EditCut"},
    {TEditHandler::TActionGroup::Edit, "EditCopy"},         {TEditHandler::TActionGroup::Edit, "EditPaste"},
    {TEditHandler::TActionGroup::Edit, "EditDelete"},       {TEditHandler::TActionGroup::Edit, "EditSelectAll"},
    {TEditHandler::TActionGroup::View, "ViewWordWrap"},     {TEditHandler::TActionGroup::Search, "SearchFind"},
};
}  // namespace

// Attaching the editor runs UpdateActions while nothing is bound yet, so it changes no action;
// Bind must follow to hook up the form's actions.
TEditHandler::TEditHandler(TForm& form, QTextEdit& editor, std::vector<std::string> prefixes)
    : form_(&form), prefixes_(std::move(prefixes)) {
  SetEditor(&editor);
}

TEditHandler::TEditHandler() = default;

TEditHandler::~TEditHandler() = default;

// Linear search in bind order; returns null for a name never bound, so every caller here checks
// the result before use.
TAction* TEditHandler::Action(const std::string& name) const {
  for (const auto& [boundName, action] : bound_)
    if (boundName == name) return action.data();
  return nullptr;
}

// Binds all four groups against the form given at construction.
void TEditHandler::Bind() {
  for (TActionGroup group : {TActionGroup::File, TActionGroup::Edit, TActionGroup::View, TActionGroup::Search})
    Bind(group, *form_);
}

// Can be called per group with any form, so one handler can serve actions spread over several
// forms. Each call appends to bound_, so binding a group twice leaves duplicates, and Action
// returns the first of them.
void TEditHandler::Bind(TActionGroup group, TForm& actions) {
  // Each handler tests editor_ when it runs, not when it is made, because SetEditor can later
  // clear or swap the editor under an action that is already bound.
  const auto run = [this](const std::string& name) -> std::function<void()> {
    if (name == "FilePrintPreview")
      return [this] { if (editor_ && OnPreview) OnPreview(FromQt(editor_->toPlainText())); };
    if (name == "FilePrint") return [this] { if (editor_ && OnPrint) OnPrint(FromQt(editor_->toPlainText())); };
    if (name == "EditUndo") return [this] { if (editor_) editor_->undo(); };
    if (name == "EditCut") return [this] { if (editor_) editor_->cut(); };
    if (name == "EditCopy") return [this] { if (editor_) editor_->copy(); };
    if (name == "EditPaste") return [this] { if (editor_) editor_->paste(); };
    // textCursor returns a copy, but a QTextCursor edits the shared document, so the selection
    // really is removed from the editor.
    if (name == "EditDelete") return [this] { if (editor_) editor_->textCursor().removeSelectedText(); };
    if (name == "EditSelectAll") return [this] { if (editor_) editor_->selectAll(); };
    if (name == "ViewWordWrap")
      return [this] {
        if (!editor_) return;
        // Toggles: NoWrap becomes wrapping at the widget width, and any other mode becomes NoWrap.
        // UpdateActions then brings the check mark in line.
        const bool wrap = editor_->lineWrapMode() == QTextEdit::NoWrap;
        editor_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        UpdateActions();
      };
    // Every name not matched above opens the find form; in the table that is only SearchFind.
    return [this] { if (editor_) ShowFind(); };
  };
  for (const TEditActionRow& row : kEditActions) {
    if (row.group != group) continue;
    TAction* action = nullptr;
    // Prefixes are tried in order, and the first that names an existing TAction child wins.
    for (const std::string& prefix : prefixes_)
      if ((action = actions.findChild<TAction*>(ToQt(prefix + row.name)))) break;
    if (!action) continue;
    action->SetExecuteHandler(run(row.name));
    // Made checkable so UpdateActions can show the wrap mode as a check mark.
    if (std::string(row.name) == "ViewWordWrap") action->setCheckable(true);
    bound_.emplace_back(row.name, action);
  }
  // Newly bound actions get their states at once instead of waiting for the next editor signal.
  UpdateActions();
}

// Resetting editorLinks_ first deletes the context object, which drops every connection to the old
// editor. Passing null leaves no editor, and UpdateActions then disables every action in its table
// and unchecks word wrap.
void TEditHandler::SetEditor(QTextEdit* editor) {
  editorLinks_.reset();
  editor_ = editor;
  if (editor_) {
    // The lambdas hang on this context object, so they disappear with it when SetEditor runs again
    // or the handler is destroyed.
    editorLinks_ = std::make_unique<QObject>();
    for (auto signal : {&QTextEdit::selectionChanged, &QTextEdit::textChanged})
      QObject::connect(editor_, signal, editorLinks_.get(), [this] { UpdateActions(); });
    // undoAvailable carries a bool argument, so its member pointer has a different type and cannot
    // share the list above.
    QObject::connect(editor_, &QTextEdit::undoAvailable, editorLinks_.get(), [this] { UpdateActions(); });
  }
  UpdateActions();
}

// Each flag is false when there is no editor, and every editor_ access below sits behind such a
// flag.
void TEditHandler::UpdateActions() {
  const bool set = editor_ != nullptr;
  const bool selected = set && editor_->textCursor().hasSelection();
  const bool writable = set && !editor_->isReadOnly();
  // Paste is offered only while the clipboard holds text and the editor is writable.
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  // With no CanPrint callback, printing counts as available. Visibility follows CanPrint, while
  // the enabled state below follows only whether an editor is set.
  const bool printable = !CanPrint || CanPrint();
  for (const char* name : {"FilePrintPreview", "FilePrint"})
    if (TAction* a = Action(name)) a->setVisible(printable);
  const struct {
    const char* name;
    bool enabled;
  } table[] = {{"FilePrintPreview", set},
               {"FilePrint", set},
               {"EditUndo", set && editor_->document()->isUndoAvailable()},
               {"EditCut", writable && selected},
               {"EditCopy", selected},
               {"EditPaste", writable && clip && clip->hasText()},
               {"EditDelete", writable && selected},
               {"EditSelectAll", set},
               {"SearchFind", set}};
  for (const auto& row : table)
    if (TAction* a = Action(row.name)) a->setEnabled(row.enabled);
  // Checked while any mode other than NoWrap is set; this method never changes the enabled state
  // of word wrap.
  if (TAction* wrap = Action("ViewWordWrap")) wrap->setChecked(set && editor_->lineWrapMode() != QTextEdit::NoWrap);
}

// Returns the match's start position, or -1 when there is no editor or no match. The search starts
// at the end of the selection, or at 0 when nothing is selected, not at the caret. With "ab ab"
// and the first "ab" selected (0 to 2), the search starts at 2 and returns 3.
int TEditHandler::FindText(const std::string& text, bool matchCase, bool wholeWord) {
  if (!editor_) return -1;
  const QTextCursor current = editor_->textCursor();
  QTextDocument::FindFlags flags;
  // ExactFind forces case-sensitive matching and drops the whole-word flag, whatever the dialog's
  // check boxes say.
  if (matchCase || ExactFind) flags |= QTextDocument::FindCaseSensitively;
  if (wholeWord && !ExactFind) flags |= QTextDocument::FindWholeWords;
  const int start = current.hasSelection() ? current.selectionEnd() : 0;
  const QTextCursor found = editor_->document()->find(ToQt(text), start, flags);
  // A miss leaves cursor and selection unchanged; the search does not wrap to the top.
  if (found.isNull()) return -1;
  // Focus moves to the editor so the found selection shows while the non-modal find form stays
  // open.
  editor_->setFocus();
  editor_->setTextCursor(found);
  return found.selectionStart();
}

// Created once and reused, so the find text and check boxes survive between openings. raise brings
// an already open form to the front.
void TEditHandler::ShowFind() {
  if (!find_) find_ = std::make_unique<TFindForm>(*this);
  find_->show();
  find_->raise();
}

// The view

namespace {
// One action's object name, caption and menu. Rows of one menu must be adjacent, because the
// constructor opens a new menu whenever the menu name changes.
struct ActionRow {
  const char* name;
  const char* caption;
  const char* menu;
};
const ActionRow kActions[] = {
    {"A_FileNew", "&New", "&File"},          {"A_FileOpen", "&Open...", "&File"},
    {"A_FileSave", "&Save", "&File"},        {"A_FileSaveAs", "&Save As...", "&File"},
    {"A_FileSaveAndClose", "Sa&ve and Close", "&File"},
    {"A_FilePrintPreview", "Print Pre&view...", "&File"},
    {"A_FilePrint", "&Print...", "&File"},   {"A_FileClose", "&Close", "&File"},
    {"A_EditUndo", "&Undo", "&Edit"},        {"A_EditCut", "Cu&t", "&Edit"},
    {"A_EditCopy", "&Copy", "&Edit"},        {"A_EditPaste", "&Paste", "&Edit"},
    {"A_EditDelete", "&Delete", "&Edit"},    {"A_EditSelectAll", "Select &All", "&Edit"},
    {"A_EditFont", "&Font...", "&Edit"},     {"A_ViewWordWrap", "&Word Wrap", "&View"},
    {"A_SearchFind", "&Find...", "&Search"},
};
}  // namespace

// The actions must exist as children of the form before TEditHandler looks them up by name.
// settings_.actionPrefixes decides which of them the handler finds.
TTextViewerView::TTextViewerView(TForm& form, const TTextViewerSettings& settings)
    : form_(form), settings_(settings) {
  auto* layout = new QVBoxLayout(&form_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menuBar = new QMenuBar(&form_);
  // Kept in toolBar_ for ShowPicturesOnly.
  auto* toolBar = toolBar_ = new QToolBar(&form_);
  QMenu* menu = nullptr;
  std::string menuName;
  for (const ActionRow& row : kActions) {
    auto* action = new TAction(&form_, row.name, row.caption);
    // Compares text, so each change of menu name starts a new menu. A name that came back later
    // would get a second menu with the same title.
    if (row.menu != menuName) {
      menuName = row.menu;
      menu = menuBar->addMenu(ToQt(menuName));
    }
    menu->addAction(action);
    // Font and word wrap are menu-only; every other action also gets a tool bar button.
    if (std::string(row.name) != "A_EditFont" && std::string(row.name) != "A_ViewWordWrap") toolBar->addAction(action);
  }
  layout->setMenuBar(menuBar);
  layout->addWidget(toolBar);
  editor_ = new QTextEdit(&form_);
  editor_->setObjectName(settings_.editor);
  // Pasted or dropped rich text arrives as plain text; Open adds bold and italic itself through a
  // cursor.
  editor_->setAcceptRichText(false);
  // Tab inserts a tab character instead of moving focus.
  editor_->setTabChangesFocus(false);
  editor_->setLineWrapMode(QTextEdit::WidgetWidth);
  layout->addWidget(editor_, 1);
  auto* status = new QStatusBar(&form_);
  status->setObjectName(settings_.statusBar);
  status->setSizeGripEnabled(false);
  // panels_[0] shows the line position, [1] the read-only mark and [2] the modified mark.
  for (QLabel*& panel : panels_) {
    panel = new QLabel(status);
    panel->setTextFormat(Qt::PlainText);
    panel->setMinimumWidth(100);
    status->addWidget(panel);
  }
  layout->addWidget(status);
  form_.resize(640, 480);
  form_.setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowCloseButtonHint);

  handler_ = std::make_unique<TEditHandler>(form_, *editor_, settings_.actionPrefixes);
  handler_->Bind();
  // New and Save start hidden. While Save is hidden, AssignSaveKey gives the save key to Save As.
  Action("A_FileNew")->setVisible(false);
  Action("A_FileSave")->setVisible(false);
  // Open and Save As run only when the owner's dialog callback is set and returns true with a file
  // name. Exceptions from Open or SaveAs leave the action handler uncaught.
  Action("A_FileOpen")->SetExecuteHandler([this] {
    std::string fileName;
    if (OnOpenDialog && OnOpenDialog(fileName)) Open(fileName);
  });
  Action("A_FileSaveAs")->SetExecuteHandler([this] {
    std::string fileName;
    if (OnSaveDialog && OnSaveDialog(fileName)) SaveAs(fileName);
  });
  Action("A_FileSave")->SetExecuteHandler([this] { Save(); });
  Action("A_FileSaveAndClose")->SetExecuteHandler([this] { SaveAndClose(); });
  Action("A_FileClose")->SetExecuteHandler([this] { Close(); });
  Action("A_EditFont")->SetExecuteHandler([this] { ChooseFont(); });
  Action("A_SearchFind")->setShortcut(QKeySequence::Find);
  AssignSaveKey();
  // The status line refreshes on caret moves, edits and changes of the document's modified flag.
  for (auto signal : {&QTextEdit::cursorPositionChanged, &QTextEdit::textChanged})
    QObject::connect(editor_, signal, editor_, [this] { UpdateStatus(); });
  QObject::connect(editor_->document(), &QTextDocument::modificationChanged, editor_, [this] { UpdateStatus(); });
}

TTextViewerView::~TTextViewerView() = default;

// Finds any descendant of the form with that object name, or null. The constructor and SetOptions
// dereference the result directly, so the names they pass come from kActions.
TAction* TTextViewerView::Action(const char* name) const { return form_.findChild<TAction*>(name); }

// The tool bar shows a button's picture alone; a button without one shows its caption.
void TTextViewerView::ShowPicturesOnly(const std::vector<std::string>& actions) {
  toolBar_->setIconSize(QSize(16, 16));
  for (const std::string& name : actions)
    if (TAction* action = Action(name.c_str())) action->setIcon(ToolGlyph(name.substr(name.find('_') + 1), form_));
}

// Save As shows when the options carry settings_.saveAsBit; Open needs openBit and a writable
// editor. The save key is then reassigned, and the edit actions are refreshed because read-only
// changes what cut, paste and delete allow.
void TTextViewerView::SetOptions(std::uint8_t options) {
  options_ = options;
  const bool readOnly = ReadOnly();
  Action("A_FileSaveAs")->setVisible(options & settings_.saveAsBit);
  editor_->setReadOnly(readOnly);
  Action("A_FileOpen")->setVisible((options & settings_.openBit) && !readOnly);
  Action("A_FileSave")->setEnabled(!readOnly);
  Action("A_FileSaveAndClose")->setEnabled(!readOnly);
  panels_[1]->setText(readOnly ? "Read only" : "");
  AssignSaveKey();
  handler_->UpdateActions();
}

// The platform's standard Save key goes to Save while Save is visible and to Save As otherwise, so
// the two never hold it at once.
void TTextViewerView::AssignSaveKey() {
  TAction* save = Action("A_FileSave");
  TAction* saveAs = Action("A_FileSaveAs");
  const bool saveOffered = save->isVisible();
  save->setShortcut(saveOffered ? QKeySequence(QKeySequence::Save) : QKeySequence());
  saveAs->setShortcut(saveOffered ? QKeySequence() : QKeySequence(QKeySequence::Save));
}

// Settings section named after the form's class with ".TFont" appended.
std::string TTextViewerView::FontSection() const { return form_.ClassName() + ".TFont"; }

// Name, Size and Style ("[fsBold,fsItalic,fsUnderline,fsStrikeOut]" as the
// set is written); absent or unreadable values keep the editor's font.
void TTextViewerView::LoadFont() {
  // Without a reader the editor keeps its font.
  if (!OnReadSetting) return;
  const std::string section = FontSection();
  QFont font = editor_->font();
  const std::string name = OnReadSetting(section, "Name");
  if (!name.empty()) font.setFamily(ToQt(name));
  const std::string size = OnReadSetting(section, "Size");
  bool ok = false;
  const int points = QString::fromStdString(size).toInt(&ok);
  // Accepts whole numbers from 1 to 1638: "12" sets 12 points, while "0", "12.5" or an empty value
  // are ignored.
  if (ok && points > 0 && points <= 1638) font.setPointSize(points);
  const std::string style = OnReadSetting(section, "Style");
  // A non-empty style replaces all four flags, so "[]" clears bold, italic, underline and
  // strike-out, while an absent style keeps them.
  if (!style.empty()) {
    font.setBold(style.find("fsBold") != std::string::npos);
    font.setItalic(style.find("fsItalic") != std::string::npos);
    font.setUnderline(style.find("fsUnderline") != std::string::npos);
    font.setStrikeOut(style.find("fsStrikeOut") != std::string::npos);
  }
  editor_->setFont(font);
}

void TTextViewerView::ChooseFont() {
  QFont font = editor_->font();
  // Without an injected dialog, the Qt font dialog is installed and kept for later calls.
  if (!OnFontDialog) {
    OnFontDialog = [this](QFont& chosen) {
      bool ok = false;
      chosen = QFontDialog::getFont(&ok, chosen, &form_);
      return ok;
    };
  }
  // Cancelling leaves both the font and the stored settings untouched.
  if (!OnFontDialog(font)) return;
  editor_->setFont(font);
  if (!OnWriteSetting) return;
  std::string style;
  // Writes the same names, order and brackets that LoadFont looks for: bold and italic give
  // "[fsBold,fsItalic]", and no style gives "[]".
  for (auto [on, name] : {std::pair{font.bold(), "fsBold"}, std::pair{font.italic(), "fsItalic"},
                          std::pair{font.underline(), "fsUnderline"}, std::pair{font.strikeOut(), "fsStrikeOut"}})
    if (on) style += (style.empty() ? "" : ",") + std::string(name);
  const std::string section = FontSection();
  OnWriteSetting(section, "Name", FromQt(font.family()));
  // A font sized in pixels reports pointSize -1; that value is written, and LoadFont later ignores
  // it because it is not above 0.
  OnWriteSetting(section, "Size", std::to_string(font.pointSize()));
  OnWriteSetting(section, "Style", "[" + style + "]");
}

// Clears the modified flag so text loaded before showing does not count as a change. Saved is
// reset so that only a Save and Close during this showing sets it.
void TTextViewerView::Showing() {
  handler_->UpdateActions();
  LoadFont();
  editor_->document()->setModified(false);
  Saved = false;
  UpdateStatus();
}

// Reads the whole file as bytes and throws EFOpenError when it cannot be opened. RTF is rebuilt
// run by run, keeping only bold and italic; anything else is shown as plain text. At the end the
// modified flag is cleared, so a freshly opened file counts as unchanged.
void TTextViewerView::Open(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw delphi::EFOpenError(delphi::Format("Cannot open file \"%s\".", path));
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (LooksLikeRtf(data)) {
    editor_->clear();
    QTextCursor cursor(editor_->document());
    // The cursor moves past each inserted run, so the runs appear in file order.
    for (const RtfRun& run : ReadRtf(data).runs) {
      QTextCharFormat format;
      format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.italic);
      cursor.insertText(ToQt(run.text), format);
    }
  } else {
    editor_->setPlainText(ToQt(data));
  }
  editor_->document()->setModified(false);
}

// Writes each line break as CRLF and appends one CRLF after the last line: "a\nb" becomes
// "a\r\nb\r\n", and an empty editor writes an empty file. Failures surface at the flush as
// EFCreateError. The modified flag is left alone here.
void TTextViewerView::SaveAs(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::string text = FromQt(editor_->toPlainText());
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  if (!crlf.empty()) crlf += "\r\n";
  file << crlf;
  if (!file.flush()) throw delphi::EFCreateError(delphi::Format("Cannot create file \"%s\".", path));
}

// Storing is left to OnSave when it is set; the modified flag is cleared either way.
void TTextViewerView::Save() {
  if (OnSave) OnSave();
  editor_->document()->setModified(false);
}

// After Save the text counts as unmodified, so Close closes without asking again.
void TTextViewerView::SaveAndClose() {
  Saved = true;
  Save();
  Close();
}

// Read-only or unmodified text may close at once. Otherwise OnAsk decides: a cancel answer, or
// having no OnAsk, keeps the form open; kAnswerYes saves first; any other answer closes without
// saving.
bool TTextViewerView::CanClose() {
  if (ReadOnly() || !editor_->document()->isModified()) return true;
  const int answer = OnAsk ? OnAsk("Data has been changed. Do you want to save the changes?") : mrCancel;
  if (answer == mrCancel) return false;
  if (answer == kAnswerYes) {
    // With no save handler the user picks a file first, and cancelling that dialog keeps the form
    // open. Save still runs after SaveAs, calling OnSave if set and clearing the modified flag.
    if (!HasSaveHandler || !HasSaveHandler()) {
      std::string fileName;
      if (!OnSaveDialog || !OnSaveDialog(fileName)) return false;
      SaveAs(fileName);
    }
    Save();
  }
  return true;
}

// A modal form ends with a cancel result; a non-modal one is only hidden.
void TTextViewerView::Close() {
  if (!CanClose()) return;
  if (form_.IsModal())
    form_.SetModalResult(mrCancel);
  else
    form_.hide();
}

void TTextViewerView::UpdateStatus() {
  // An empty editor shows no position at all.
  const int lines = editor_->toPlainText().isEmpty() ? 0 : editor_->document()->blockCount();
  const int line = editor_->textCursor().blockNumber() + 1;
  // The caret in block 2 of 5 shows "3 of 5". std::max keeps the total from reading less than the
  // current line.
  panels_[0]->setText(lines == 0 ? QString() : ToQt(delphi::Format("%d of %d", line, std::max(lines, line))));
  panels_[2]->setText(editor_->document()->isModified() ? "Modified" : "");
}

std::string TTextViewerView::StatusText(int panel) const {
  // Indices outside 0 to 2 return an empty string instead of reaching into panels_.
  return panel >= 0 && panel < 3 ? FromQt(panels_[panel]->text()) : std::string();
}

}  // namespace vcl
