// The shell's folder browser on this platform: a tree of folders under a root
// special folder, a prompt, a status line and, on request, an edit box whose
// typed path is checked. The browse-folder dialogs of both framework
// generations run it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "vcl/form.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTreeView;

namespace vcl {

// The shell's browse flags (BIF_*) the option bits 0..6 add; the status text is always on.
inline constexpr unsigned BIF_RETURNONLYFSDIRS = 1, BIF_DONTGOBELOWDOMAIN = 2, BIF_STATUSTEXT = 4,
                          BIF_RETURNFSANCESTORS = 8, BIF_EDITBOX = 16, BIF_VALIDATE = 32,
                          BIF_BROWSEFORCOMPUTER = 4096, BIF_BROWSEFORPRINTER = 8192, BIF_BROWSEINCLUDEFILES = 16384;
unsigned BrowseFlagsOf(std::uint8_t options);

// The special folder a RootFolder entry names, on the NT family or the others.
int RootFolderId(std::uint8_t rootFolder, bool ntFamily);
// That folder's path, or empty when it is no folder of this machine (the
// browser then has no root item and shows the whole file system).
std::string RootFolderPath(int folderId);

struct FolderBrowserSettings {
  std::string caption;  // the window's title when not empty
  std::string prompt;   // above the tree
  std::string folder;   // selected at start; the chosen one afterwards
  std::uint8_t rootFolder = 0;
  std::uint8_t options = 0;
};

class TFolderBrowserForm : public TForm {
 public:
  explicit TFolderBrowserForm(const FolderBrowserSettings& settings);
  unsigned Flags() const { return flags_; }
  std::string SelectedPath() const;
  // What the browser's callback does: the status line shows the selection's path.
  std::function<void(const std::string& path)> OnSelectionChanged;
  // A typed path that is no folder: the callback's answer keeps the browser open.
  std::function<void(const std::string& typed)> OnValidateFailed;
  void SetStatusText(const std::string& text);
  void Select(const std::string& path);

 private:
  void Confirm();
  unsigned flags_;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLabel* status_;
  QLineEdit* edit_ = nullptr;
};

// Runs the browser modally; on confirmation settings.folder is the chosen folder.
bool BrowseForFolder(FolderBrowserSettings& settings);

}  // namespace vcl
