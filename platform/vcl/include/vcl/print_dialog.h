// The print dialog: our own form over the spooler's printers (the machine
// root's printers, the user's default one chosen first), with the print
// range, the copies and collation. Pages are counted from 1 here.
#pragma once
#include <memory>
#include <string>

namespace vcl {

class TForm;

// TPrintDialog's options (Delphi's TPrintDialogOptions as bits).
inline constexpr unsigned poPrintToFile = 0x01;  // shows "Print to file"
inline constexpr unsigned poPageNums = 0x02;     // "Pages" can be chosen
inline constexpr unsigned poSelection = 0x04;    // "Selection" can be chosen

enum class TPrintRange { prAllPages, prSelection, prPageNums };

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

 private:
  std::unique_ptr<TForm> form_;
};

}  // namespace vcl
