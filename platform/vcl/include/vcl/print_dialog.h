// The print dialog: our own form over the spooler's printers (the machine
// root's printers, the user's default one chosen first), with the print
// range, the copies and collation. Pages are counted from 1 here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "delphi/object.h"

namespace vcl {

class TForm;

// TPrintDialog's options (Delphi's TPrintDialogOptions as bits).
inline constexpr unsigned poPrintToFile = 0x01;  // shows "Print to file"
inline constexpr unsigned poPageNums = 0x02;     // "Pages" can be chosen
inline constexpr unsigned poSelection = 0x04;    // "Selection" can be chosen

// The user's default printer; empty when there is none.
std::string DefaultPrinterName();

enum class TPrintRange { prAllPages, prSelection, prPageNums };
// 0 all pages, 1 selection, 2 page numbers; anything else is all pages.
TPrintRange PrintRangeOf(int range);
// The interface's option bits 0..2 as the options above.
unsigned PrintOptionsOf(std::uint8_t bits);

class TPrintDialog {
 public:
  TPrintDialog();
  ~TPrintDialog();

  unsigned Options = 0;
  int MinPage = 0, MaxPage = 0, FromPage = 0, ToPage = 0;
  TPrintRange PrintRange = TPrintRange::prAllPages;
  bool PrintToFile = false;
  int Copies = 1;
  bool Collate = false;
  // The chosen printer (empty until one was chosen).
  std::string PrinterName;

  // Shows the form modally; true when it was confirmed with OK, and then the
  // fields above hold what was chosen.
  bool Execute();
  // The form while Execute runs (its caption is the dialog's), else null.
  TForm* Form() const { return form_.get(); }
  // The form's caption; empty, and left alone, while no form is open.
  std::string Caption() const;
  void SetCaption(const std::string& caption);

 private:
  std::unique_ptr<TForm> form_;
};

// The print dialog object of both framework generations: DialogBase is the
// generation's dialog-object base, Interface its IPrintDialog. Pages are
// counted from 0 in the interface; the option bits (print to file, page
// numbers, selection) turn the platform's options on and never off.
template <class DialogBase, class Interface>
class TPrintDialogOf : public DialogBase, public virtual Interface {
 public:
  explicit TPrintDialogOf(delphi::TComponent* owner) : DialogBase(owner), dialog_(std::make_unique<TPrintDialog>()) {}
  void* FindInterface(const delphi::TGUID& iid) override {
    if (iid == Interface::IID) return static_cast<Interface*>(this);
    return DialogBase::FindInterface(iid);
  }
  // The open dialog window's text; empty while no window is open.
  std::string GetCaption() override { return dialog_->Caption(); }
  void SetCaption(const std::string& caption) override { dialog_->SetCaption(caption); }
  std::uint8_t GetOptions() override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }
  int GetMinPage() override { return dialog_->MinPage - 1; }
  void SetMinPage(int page) override { dialog_->MinPage = page + 1; }
  int GetMaxPage() override { return dialog_->MaxPage - 1; }
  void SetMaxPage(int page) override { dialog_->MaxPage = page + 1; }
  int GetFromPage() override { return dialog_->FromPage - 1; }
  void SetFromPage(int page) override { dialog_->FromPage = page + 1; }
  int GetToPage() override { return dialog_->ToPage - 1; }
  void SetToPage(int page) override { dialog_->ToPage = page + 1; }
  // 0 all pages, 1 selection, 2 page numbers; anything else is all pages.
  int GetPrintRange() override { return int(dialog_->PrintRange); }
  void SetPrintRange(int range) override { dialog_->PrintRange = PrintRangeOf(range); }
  bool GetPrintToFile() override { return dialog_->PrintToFile; }
  void SetPrintToFile(bool toFile) override { dialog_->PrintToFile = toFile; }
  int GetCopies() override { return dialog_->Copies; }
  void SetCopies(int copies) override { dialog_->Copies = copies; }
  bool GetCollate() override { return dialog_->Collate; }
  void SetCollate(bool collate) override { dialog_->Collate = collate; }
  bool Execute() override {
    dialog_->Options |= PrintOptionsOf(options_);
    return dialog_->Execute();
  }

  // The platform dialog itself (tests drive its form while it runs).
  TPrintDialog& Dialog() const { return *dialog_; }

 private:
  std::unique_ptr<TPrintDialog> dialog_;
  std::uint8_t options_ = 0b100;  // selection
};

}  // namespace vcl
