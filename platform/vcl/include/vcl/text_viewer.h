// The text viewer of both framework generations: a resizable window with a
// menu, a tool bar, an editor and a three-panel status bar that shows a text
// read-only or lets it be edited, opened (plain or rich text) and saved; and
// the edit handler that ties the standard edit actions to one editor. Each
// generation's dialog form owns a view built on itself, with its control
// names and option bits as settings.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "vcl/form.h"

class QFont;
class QLabel;
class QToolBar;
class QTextEdit;

namespace vcl {

class TFindForm;

// Ties the edit actions found by name among a form's actions to one editor:
// undo, cut, copy, paste, delete, select all, word wrap, find, print and
// preview (the last two through the caller's functions). The text viewers
// bind every group of their own form at once; a program's edit handler sets
// its editor and binds each group from the form that holds it.
class TEditHandler {
 public:
  enum class TActionGroup { File, Edit, View, Search };
  // prefixes: the action-name prefixes tried in order ("A_", then "act").
  TEditHandler(TForm& form, QTextEdit& editor, std::vector<std::string> prefixes);
  // No editor and no actions yet; actions are named "A_" + name.
  TEditHandler();
  ~TEditHandler();
  // Every group, from the form given at construction.
  void Bind();
  // One group's actions, from the form that holds them.
  void Bind(TActionGroup group, TForm& actions);
  QTextEdit* Editor() const { return editor_; }
  void SetEditor(QTextEdit* editor);
  // Enables the bound actions as the editor's state allows; without an
  // editor every bound action is disabled.
  void UpdateActions();
  std::function<void(const std::string& text)> OnPrint, OnPreview;
  // Whether printing can work (a text print dialog exists); while it answers
  // false, the print and preview actions are not offered. Unset: always.
  std::function<bool()> CanPrint;
  // From the end of the selection (or the start) forward; the position in
  // the whole text or -1. Case and whole words count as the options say,
  // unless ExactFind is set: then the text is found exactly, case-sensitively
  // (framework-6's plain memo).
  int FindText(const std::string& text, bool matchCase, bool wholeWord);
  bool ExactFind = false;
  void ShowFind();
  TFindForm* FindForm() const { return find_.get(); }

 private:
  TAction* Action(const std::string& name) const;
  TForm* form_ = nullptr;
  QTextEdit* editor_ = nullptr;
  std::vector<std::string> prefixes_{"A_"};
  std::vector<std::pair<std::string, QPointer<TAction>>> bound_;
  std::unique_ptr<QObject> editorLinks_;  // the editor's signals end with it
  std::unique_ptr<TFindForm> find_;
};

struct TTextViewerSettings {
  const char* editor;     // "RichEdit1" or "Memo1"
  const char* statusBar;  // "StatusBar1"
  std::uint8_t openBit;   // the option bit that allows opening files
  std::uint8_t saveAsBit;
  std::uint8_t readOnlyBit;
  std::vector<std::string> actionPrefixes;
};

class TTextViewerView {
 public:
  TTextViewerView(TForm& form, const TTextViewerSettings& settings);
  ~TTextViewerView();

  std::uint8_t Options() const { return options_; }
  void SetOptions(std::uint8_t options);
  bool ReadOnly() const { return options_ & settings_.readOnlyBit; }
  bool Saved = false;
  std::function<void()> OnSave;
  // Whether the program takes saved text itself (its save handler is set).
  std::function<bool()> HasSaveHandler;
  // The save question's answer: 6 Yes, 7 No or mrCancel.
  std::function<int(const std::string& question)> OnAsk;
  std::function<bool(std::string& fileName)> OnOpenDialog, OnSaveDialog;

  // Before each showing: not modified, not saved.
  void Showing();
  void Open(const std::string& path);
  void SaveAs(const std::string& path);
  void Save();
  void SaveAndClose();
  // Closes unless the user keeps the changed text open.
  void Close();
  // Changed text closes only once it is kept or the user lets it go: Yes to
  // the save question saves it through the program's handler or, without
  // one, into a file the user names (cancelling that keeps the viewer open).
  bool CanClose();
  void UpdateStatus();
  std::string StatusText(int panel) const;

  // The editor's font is kept in the application settings under FontSection()
  // ("<form class>.TFont"); each generation reads and writes its own store.
  std::function<std::string(const std::string& section, const std::string& key)> OnReadSetting;
  std::function<void(const std::string& section, const std::string& key, const std::string& value)> OnWriteSetting;
  // The font dialog on a copy of the font; false when not confirmed.
  std::function<bool(QFont& font)> OnFontDialog;
  std::string FontSection() const;
  void LoadFont();
  // A_EditFont: the dialog, then the chosen font applied and stored.
  void ChooseFont();

  QTextEdit& Editor() const { return *editor_; }
  TEditHandler& Handler() const { return *handler_; }
  TAction* Action(const char* name) const;
  // These actions ("A_FileOpen", ...) get their pictures, and their tool
  // buttons show the picture and no caption.
  void ShowPicturesOnly(const std::vector<std::string>& actions);
  QToolBar& ToolBar() const { return *toolBar_; }

 private:
  // Ctrl+S is Save where Save is offered, else Save As.
  void AssignSaveKey();
  TForm& form_;
  TTextViewerSettings settings_;
  std::uint8_t options_ = 0;
  QTextEdit* editor_;
  QToolBar* toolBar_;
  QLabel* panels_[3];
  std::unique_ptr<TEditHandler> handler_;
};

}  // namespace vcl
