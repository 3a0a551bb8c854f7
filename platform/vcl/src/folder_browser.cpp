/*
 * Offers a folder picker built from Qt widgets in place of the shell's browse-for-folder dialog.
 * BrowseFlagsOf turns the option byte into BIF_ flags, and RootFolderId with RootFolderPath turns
 * the root setting into a starting path. TFolderBrowserForm shows that tree with a status line, an
 * optional edit box and OK/Cancel buttons. BrowseForFolder shows the form modally and copies
 * SelectedPath into settings.folder only when Confirm ended it with mrOk.
 */
#include "vcl/folder_browser.h"

#include "vcl/browse_folder_dialog.h"

#include <sys/stat.h>

#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include "delphi/format.h"
#include "platform/system.h"
#include "vcl/controls.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace vcl {

// Bit n of options adds kBits[n], bit 7 is ignored, and BIF_STATUSTEXT is always set. Example:
// options 65 (bits 0 and 6) gives BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS | BIF_EDITBOX |
// BIF_VALIDATE.
unsigned BrowseFlagsOf(std::uint8_t options) {
  static constexpr unsigned kBits[7] = {BIF_RETURNONLYFSDIRS,  BIF_DONTGOBELOWDOMAIN, BIF_RETURNFSANCESTORS,
                                        BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER,  BIF_BROWSEINCLUDEFILES,
                                        BIF_EDITBOX | BIF_VALIDATE};
  unsigned flags = BIF_STATUSTEXT;
  for (int bit = 0; bit < 7; ++bit)
    if (options & (1u << bit)) flags |= kBits[bit];
  return flags;
}

int RootFolderId(std::uint8_t rootFolder, bool ntFamily) {
  // Entries 12 and up; the older family has no common folders.
  static constexpr int kNt[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 65278};
  static constexpr int kOthers[] = {16, 17, 18, 19, 20, 21, 11, 2, 7, 16, 26, 27, 65278};
  // Values 0 to 11 pass through unchanged and anything above 24 maps to 65278. Values 12 to 24
  // index a table, so 18 gives 22 on the NT family and 11 otherwise.
  if (rootFolder <= 11) return rootFolder;
  if (rootFolder > 24) return 65278;
  return (ntFamily ? kNt : kOthers)[rootFolder - 12];
}

std::string RootFolderPath(int folderId) {
  char path[win::MAX_PATH] = {};
  // An id of 0 or a failed lookup gives an empty path, which the form treats as having no root.
  if (folderId == 0 || win::SHGetFolderPathA(nullptr, folderId, nullptr, 0, path) != win::S_OK) return {};
  return path;
}

TFolderBrowserForm::TFolderBrowserForm(const FolderBrowserSettings& settings)
    : TForm("TFolderBrowserForm", settings.caption.empty() ? "Browse for Folder" : settings.caption),
      flags_(BrowseFlagsOf(settings.options)) {
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(ToQt(settings.prompt), this);
  prompt->setObjectName("lblPrompt");
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  layout->addWidget(status_);

  model_ = new QFileSystemModel(this);
  model_->setFilter(flags_ & BIF_BROWSEINCLUDEFILES ? QDir::AllEntries | QDir::NoDotAndDotDot
                                                    : QDir::Dirs | QDir::NoDotAndDotDot);
  const std::string root = RootFolderPath(RootFolderId(settings.rootFolder, [] {
    win::OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // A failed version query counts as the NT family.
    return !win::GetVersionExA(&info) || info.dwPlatformId == win::VER_PLATFORM_WIN32_NT;
  }()));
  const QString rootPath = root.empty() ? QStringLiteral("/") : ToQt(root);
  model_->setRootPath(rootPath);
  tree_ = new QTreeView(this);
  tree_->setObjectName("tvFolders");
  tree_->setModel(model_);
  // An empty root leaves the tree on the model's top level.
  tree_->setRootIndex(root.empty() ? QModelIndex() : model_->index(rootPath));
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  layout->addWidget(tree_, 1);
  // The handler reads edit_ and OnSelectionChanged each time it runs. So the edit box created
  // below, and a caller's later replacement of OnSelectionChanged, both take effect.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    const std::string path = FromQt(model_->filePath(index));
    if (edit_) edit_->setText(ToQt(path));
    if (OnSelectionChanged) OnSelectionChanged(path);
  });
  OnSelectionChanged = [this](const std::string& path) { SetStatusText(path); };

  if (flags_ & BIF_EDITBOX) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edtPath");
    layout->addWidget(edit_);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // OK carries mrNone so a click does not close the form by itself; Confirm decides.
  auto* ok = new TButton(this, "btnOK", "OK", mrNone, delphi::TBitBtnKind::bkOK, true);
  ok->setDefault(true);
  ok->SetClickHandler([this] { Confirm(); });
  auto* cancel = new TButton(this, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  OnValidateFailed = [](const std::string& typed) {
    MessageBox(delphi::Format("Invalid path: '%s'", typed), "Error", MessageBoxError);
  };
  resize(320, 380);
  // Centred on the screen, as the browser's start does.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  // Selecting last means the edit box, if any, already exists and receives the path.
  if (!settings.folder.empty()) Select(settings.folder);
}

void TFolderBrowserForm::SetStatusText(const std::string& text) { status_->setText(ToQt(text)); }

void TFolderBrowserForm::Select(const std::string& path) {
  const QModelIndex index = model_->index(ToQt(path));
  // A path the model cannot index leaves both the selection and the edit text unchanged.
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  if (edit_) edit_->setText(ToQt(path));
}

std::string TFolderBrowserForm::SelectedPath() const {
  // With an edit box the typed text wins, even when it differs from the tree's selection.
  if (edit_) return FromQt(edit_->text());
  return FromQt(model_->filePath(tree_->currentIndex()));
}

void TFolderBrowserForm::Confirm() {
  if (edit_) {
    const std::string typed = FromQt(edit_->text());
    struct stat st {};
    // Only a path that stat reports as an existing directory is accepted.
    if (stat(typed.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (OnValidateFailed) OnValidateFailed(typed);
      return;  // the browser stays open
    }
  } else if (!tree_->currentIndex().isValid()) {
    return;
  }
  SetModalResult(mrOk);
}

std::string CurrentFolder() {
  char cwd[win::MAX_PATH] = {};
  // A failing GetCurrentDirectoryA returns 0 and yields an empty string.
  return win::GetCurrentDirectoryA(sizeof cwd, cwd) > 0 ? std::string(cwd) : std::string();
}

bool BrowseForFolder(FolderBrowserSettings& settings) {
  TFolderBrowserForm form(settings);
  if (form.ShowModal() != mrOk) return false;
  settings.folder = form.SelectedPath();
  return true;
}

}  // namespace vcl
