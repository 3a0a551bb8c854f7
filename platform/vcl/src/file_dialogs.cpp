/*
 * Runs a Qt file dialog for open and save behind a filter-string, option-bit and 1-based
 * filter-index interface. The constructor fixes the accept mode and widens the columns. Execute
 * applies Options, turns the filter string into Qt name filters through QtNameFilters, selects the
 * filter, folder and file, then shows the dialog or answers it unattended. Only on OK with at
 * least one chosen file does it write FileName, Files and FilterIndex back; otherwise those fields
 * keep their values.
 */
#include "vcl/file_dialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/message_box.h"
#include "vcl/owner_window.h"
#include "vcl/text.h"

namespace vcl {

// Reads the filter as name|patterns pairs and drops a trailing unpaired part. It strips a name's
// own "(...)" suffix and rebuilds it from the patterns. Example: "Text
// (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
std::vector<std::string> QtNameFilters(const std::string& filter) {
  const QStringList parts = ToQt(filter).split('|');
  std::vector<std::string> result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    if (const qsizetype open = name.lastIndexOf('('); open > 0 && name.endsWith(')')) name = name.left(open).trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ').replace(QLatin1String("*.*"), QLatin1String("*"));
    result.push_back(FromQt(name + " (" + patterns + ")"));
  }
  return result;
}

TFileDialog::TFileDialog(TFileDialogKind kind)
    : Options(kind == TFileDialogKind::Open ? DefaultOpenOptions : DefaultSaveOptions),
      kind_(kind),
      dialog_(std::make_unique<QFileDialog>()) {
  // The widget-based dialog is what gives ShowWholeColumns "treeView" and "sidebar" children to
  // find.
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setAcceptMode(kind == TFileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog_->setFileMode(QFileDialog::AnyFile);
  ShowWholeColumns();
}

TFileDialog::~TFileDialog() = default;

// Qt's own file dialog starts with narrow fixed columns that cut the type and
// the date; the name takes the room that is left.
void TFileDialog::ShowWholeColumns() {
  dialog_->resize(720, 420);
  if (auto* files = dialog_->findChild<QTreeView*>("treeView")) {
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (auto* places = dialog_->findChild<QListView*>("sidebar")) places->setMinimumWidth(120);
}

std::string TFileDialog::Caption() const { return FromQt(dialog_->windowTitle()); }
void TFileDialog::SetCaption(const std::string& caption) { dialog_->setWindowTitle(ToQt(caption)); }
std::string TFileDialog::DefaultExt() const { return FromQt(dialog_->defaultSuffix()); }
void TFileDialog::SetDefaultExt(const std::string& ext) { dialog_->setDefaultSuffix(ToQt(ext)); }

// Open: bit 0 several files, bit 1 path must exist, bit 2 file must exist;
// bits 3 and 4 (current folder, resizable) hold here anyway. Save: bit 0
// asks before overwriting; bits 1 to 3 have nothing to change here.
void TFileDialog::ApplyOptions() {
  if (kind_ == TFileDialogKind::Save) {
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, !(Options & sfOverwritePrompt));
  } else if (Options & ofAllowMultiSelect) {
    dialog_->setFileMode(QFileDialog::ExistingFiles);
  } else if (Options & ofFileMustExist) {
    dialog_->setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog_->setFileMode(QFileDialog::AnyFile);
  }
}

bool TFileDialog::Execute(const std::string& filter) {
  ApplyOptions();
  if (!filter.empty()) {
    QStringList names;
    for (const std::string& name : QtNameFilters(filter)) names << ToQt(name);
    dialog_->setNameFilters(names);
  }
  const QStringList filters = dialog_->nameFilters();
  // An index out of range (0 included) shows the first filter.
  dialog_->selectNameFilter(filters.value(FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0));
  if (!InitialDir.empty()) dialog_->setDirectory(ToQt(InitialDir));
  dialog_->selectFile(ToQt(FileName));
  int result;
  // A terminating application or an unattended run never shows the dialog, and the unattended
  // answer defaults to mrCancel.
  if (ApplicationTerminated()) {
    result = mrCancel;
  } else if (Unattended()) {
    result = UnattendedAnswer(Caption(), "QFileDialog", mrCancel);
  } else {
    PlaceInFrontOfOwner(*dialog_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    result = dialog_->exec() == QDialog::Accepted ? mrOk : mrCancel;
  }
  const QStringList chosen = dialog_->selectedFiles();
  if (result != mrOk || chosen.isEmpty()) return false;
  FileName = FromQt(chosen.value(0));
  Files.clear();
  for (const QString& file : chosen) Files.push_back(FromQt(file));
  // indexOf gives -1 when the selected filter is not in the list, so the 1-based index becomes 0
  // and is raised to 1.
  FilterIndex = int(dialog_->nameFilters().indexOf(dialog_->selectedNameFilter())) + 1;
  if (FilterIndex < 1) FilterIndex = 1;
  return true;
}

}  // namespace vcl
