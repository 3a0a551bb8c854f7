// The open and save file dialogs of both framework generations: Qt's
// non-native file dialog (TFileDialog), and the dialog objects that forward
// the file-dialog interfaces to it. DialogBase is the generation's
// dialog-object base (constructible from an owner), Filter its file-filter list class.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "delphi/object.h"
#include "delphi/platform_strings.h"

class QFileDialog;

namespace vcl {

// The interface's option bits (the platform options they add; options are
// only ever added). Open: several files, path must exist, file must exist,
// keep the current folder, resizable. Save: ask before overwriting, hide
// the read-only box, keep the current folder, resizable.
inline constexpr std::uint8_t ofAllowMultiSelect = 1, ofPathMustExist = 2, ofFileMustExist = 4;
inline constexpr std::uint8_t sfOverwritePrompt = 1;
inline constexpr std::uint8_t DefaultOpenOptions = ofPathMustExist | ofFileMustExist;
inline constexpr std::uint8_t DefaultSaveOptions = sfOverwritePrompt;

enum class TFileDialogKind { Open, Save };

class TFileDialog {
 public:
  explicit TFileDialog(TFileDialogKind kind);
  ~TFileDialog();

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  std::string DefaultExt() const;
  void SetDefaultExt(const std::string& ext);
  std::uint8_t Options;
  int FilterIndex = 1;  // from 1, as the platform dialog counts
  std::string InitialDir;
  std::string FileName;
  // The chosen files (one unless several may be chosen).
  std::vector<std::string> Files;

  // filter: "Text files (*.txt)|*.txt|..."; empty keeps the dialog's own.
  // True when confirmed; FileName, Files and FilterIndex then hold the choice.
  // The process's current folder is never touched: Qt's dialog keeps its own.
  bool Execute(const std::string& filter);
  // The Qt dialog itself (tests drive it while it runs).
  QFileDialog& Dialog() const { return *dialog_; }

 private:
  void ApplyOptions();
  void ShowWholeColumns();
  TFileDialogKind kind_;
  std::unique_ptr<QFileDialog> dialog_;
};

// "Text files (*.txt)|*.txt|All (*.*)|*.*" as Qt's "Text files (*.txt)", "All (*)".
std::vector<std::string> QtNameFilters(const std::string& filter);

// IBrowseFileDialog and the dialog interface over a TFileDialog; the
// generation answers its filter's text.
template <class DialogBase, class Interface, class Filter>
class TBrowseFileDialogOf : public DialogBase, public virtual Interface {
 public:
  TBrowseFileDialogOf(delphi::TComponent* owner, TFileDialogKind kind)
      : DialogBase(owner), file_(kind), filter_(delphi::MakeOwned<Filter>()) {}
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return DialogBase::FindInterface(iid);
  }
  std::string GetCaption() override { return file_.Caption(); }
  void SetCaption(const std::string& caption) override { file_.SetCaption(caption); }
  std::string GetDefaultExt() override { return file_.DefaultExt(); }
  void SetDefaultExt(const std::string& ext) override { file_.SetDefaultExt(ext); }
  Filter* GetFilter() override { return filter_.get(); }
  // Counted from 0 here.
  int GetFilterIndex() override { return file_.FilterIndex - 1; }
  void SetFilterIndex(int index) override { file_.FilterIndex = index + 1; }
  std::string GetInitialDir() override { return file_.InitialDir; }
  void SetInitialDir(const std::string& folder) override { file_.InitialDir = folder; }
  std::string GetFileName() override { return file_.FileName; }
  void SetFileName(const std::string& fileName) override { file_.FileName = fileName; }
  bool Execute() override { return file_.Execute(FilterText(*filter_)); }
  QFileDialog& Dialog() const { return file_.Dialog(); }

 protected:
  virtual std::string FilterText(const Filter& filter) const = 0;
  TFileDialog file_;

 private:
  delphi::TOwned<Filter> filter_;
};

// The open and save dialogs: Base is the generation's TBrowseFileDialogOf.
template <class Base, class Interface>
class TOpenFileDialogOf : public Base, public virtual Interface {
 public:
  explicit TOpenFileDialogOf(delphi::TComponent* owner)
      : Base(owner, TFileDialogKind::Open), files_(delphi::New<delphi::TStringList>()) {}
  ~TOpenFileDialogOf() override { delphi::Free(files_); }
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Base::FindInterface(iid);
  }
  std::uint8_t GetOptions() override { return this->file_.Options; }
  void SetOptions(std::uint8_t options) override { this->file_.Options = options; }
  delphi::TStrings* GetFiles() override { return files_; }
  bool Execute() override {
    if (!Base::Execute()) return false;
    files_->Clear();
    for (const std::string& file : this->file_.Files) files_->Add(file);
    return true;
  }

 private:
  delphi::TStringList* files_;
};

template <class Base, class Interface>
class TSaveFileDialogOf : public Base, public virtual Interface {
 public:
  explicit TSaveFileDialogOf(delphi::TComponent* owner) : Base(owner, TFileDialogKind::Save) {}
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return Base::FindInterface(iid);
  }
  std::uint8_t GetOptions() override { return this->file_.Options; }
  void SetOptions(std::uint8_t options) override { this->file_.Options = options; }
};

}  // namespace vcl
