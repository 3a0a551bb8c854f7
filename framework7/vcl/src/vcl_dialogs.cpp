#include "framework7/vcl/vcl_dialogs.h"

#include <QFileDialog>

#include "vcl/form.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace fw7 {

// CAbstractVclDialog

void CAbstractVclDialog::AfterConstruction() {
  CAbstractDialog::AfterConstruction();
  if (GetForm().Caption().empty()) GetForm().SetCaption(CDialogBox::GetDefaultCaption());
}

std::string CAbstractVclDialog::GetCaption() { return GetForm().Caption(); }

void CAbstractVclDialog::SetCaption(const std::string& caption) { GetForm().SetCaption(caption); }

void CAbstractVclDialog::SetBounds(int left, int top, int width, int height) {
  IControlHost& form = GetForm();
  if (left != -1) form.SetLeft(left);
  if (top != -1) form.SetTop(top);
  if (width != -1) form.SetWidth(width);
  if (height != -1) form.SetHeight(height);
}

// CAlertBox

CAlertBox::CAlertBox(TComponent* owner) : CAbstractDialog(owner), caption_(CDialogBox::GetDefaultCaption()) {}

void* CAlertBox::FindInterface(const TGUID& iid) {
  if (iid == IAlertBox::IID) return static_cast<IAlertBox*>(this);
  return CAbstractDialog::FindInterface(iid);
}

int CAlertBox::Show(const std::string& text) {
  return vcl::MessageBox(text, caption_, warning_ ? vcl::MessageBoxWarning : vcl::MessageBoxError);
}

// CAbstractBrowseFileDialog

namespace {

// "Text files (*.txt)|*.txt|All (*.*)|*.*" as Qt's "Text files (*.txt)", "All (*)".
QStringList QtFilters(const std::string& filter) {
  const QStringList parts = vcl::ToQt(filter).split('|');
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    if (const qsizetype open = name.lastIndexOf('('); open > 0 && name.endsWith(')')) name = name.left(open).trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ').replace(QLatin1String("*.*"), QLatin1String("*"));
    result << name + " (" + patterns + ")";
  }
  return result;
}

}  // namespace

CAbstractBrowseFileDialog::CAbstractBrowseFileDialog(TComponent* owner)
    : CAbstractDialog(owner), dialog_(std::make_unique<QFileDialog>()), filter_(MakeOwned<CFileFilter>()) {
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
}

CAbstractBrowseFileDialog::~CAbstractBrowseFileDialog() = default;

void* CAbstractBrowseFileDialog::FindInterface(const TGUID& iid) {
  if (iid == IBrowseFileDialog::IID) return static_cast<IBrowseFileDialog*>(this);
  return CAbstractDialog::FindInterface(iid);
}

std::string CAbstractBrowseFileDialog::GetCaption() { return vcl::FromQt(dialog_->windowTitle()); }

void CAbstractBrowseFileDialog::SetCaption(const std::string& caption) {
  dialog_->setWindowTitle(vcl::ToQt(caption));
}

std::string CAbstractBrowseFileDialog::GetDefaultExt() { return vcl::FromQt(dialog_->defaultSuffix()); }

void CAbstractBrowseFileDialog::SetDefaultExt(const std::string& ext) { dialog_->setDefaultSuffix(vcl::ToQt(ext)); }

// The process's current folder is never touched: Qt's dialog keeps its own.
bool CAbstractBrowseFileDialog::Execute() {
  ApplyOptions();
  if (filter_->Count() > 0) dialog_->setNameFilters(QtFilters(filter_->GetFilter()));
  const QStringList filters = dialog_->nameFilters();
  if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dialog_->selectNameFilter(filters[filterIndex_ - 1]);
  if (!initialDir_.empty()) dialog_->setDirectory(vcl::ToQt(initialDir_));
  dialog_->selectFile(vcl::ToQt(fileName_));
  int result;
  if (vcl::Unattended()) {
    result = vcl::UnattendedAnswer(GetCaption(), "QFileDialog", mrCancel);
  } else {
    dialog_->setWindowModality(Qt::ApplicationModal);
    result = dialog_->exec() == QDialog::Accepted ? mrOk : mrCancel;
  }
  if (result != mrOk || dialog_->selectedFiles().isEmpty()) return false;
  TakeResult();
  return true;
}

void CAbstractBrowseFileDialog::TakeResult() {
  fileName_ = vcl::FromQt(dialog_->selectedFiles().value(0));
  filterIndex_ = int(dialog_->nameFilters().indexOf(dialog_->selectedNameFilter())) + 1;
  if (filterIndex_ < 1) filterIndex_ = 1;
}

// COpenFileDialog: bit 0 several files, bit 1 path must exist, bit 2 file
// must exist; bits 3 and 4 (current folder, resizable) hold here anyway.

COpenFileDialog::COpenFileDialog(TComponent* owner)
    : CAbstractBrowseFileDialog(owner), files_(New<TStringList>()) {
  options_ = 0b110;
  Dialog().setAcceptMode(QFileDialog::AcceptOpen);
}

COpenFileDialog::~COpenFileDialog() { Free(files_); }

void* COpenFileDialog::FindInterface(const TGUID& iid) {
  if (iid == IOpenFileDialog::IID) return static_cast<IOpenFileDialog*>(this);
  return CAbstractBrowseFileDialog::FindInterface(iid);
}

void COpenFileDialog::ApplyOptions() {
  QFileDialog& d = Dialog();
  if (options_ & 1)
    d.setFileMode(QFileDialog::ExistingFiles);
  else if (options_ & 4)
    d.setFileMode(QFileDialog::ExistingFile);
  else
    d.setFileMode(QFileDialog::AnyFile);
}

void COpenFileDialog::TakeResult() {
  CAbstractBrowseFileDialog::TakeResult();
  files_->Clear();
  for (const QString& f : Dialog().selectedFiles()) files_->Add(vcl::FromQt(f));
}

// CSaveFileDialog: bit 0 asks before overwriting; bit 1 (read-only box),
// bits 2 and 3 (current folder, resizable) have nothing to change here.

CSaveFileDialog::CSaveFileDialog(TComponent* owner) : CAbstractBrowseFileDialog(owner) {
  options_ = 0b1;
  Dialog().setAcceptMode(QFileDialog::AcceptSave);
  Dialog().setFileMode(QFileDialog::AnyFile);
}

void* CSaveFileDialog::FindInterface(const TGUID& iid) {
  if (iid == ISaveFileDialog::IID) return static_cast<ISaveFileDialog*>(this);
  return CAbstractBrowseFileDialog::FindInterface(iid);
}

void CSaveFileDialog::ApplyOptions() { Dialog().setOption(QFileDialog::DontConfirmOverwrite, !(options_ & 1)); }

}  // namespace fw7
