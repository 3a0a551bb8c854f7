/*
 * Maps the IPrintDialog interface onto the platform print dialog. Page numbers are 0-based on the
 * interface side and 1-based on the platform side. The print range is an int, and three option
 * bits become platform flags on Execute.
 */
#include "framework7/vcl/print_dialog.h"

#include "vcl/form.h"
#include "vcl/print_dialog.h"

namespace fw7 {

CPrintDialog::CPrintDialog(TComponent* owner)
    : CAbstractDialog(owner), dialog_(std::make_unique<vcl::TPrintDialog>()) {}

CPrintDialog::~CPrintDialog() = default;

void* CPrintDialog::FindInterface(const TGUID& iid) {
  if (iid == IPrintDialog::IID) return static_cast<IPrintDialog*>(this);
  return CAbstractDialog::FindInterface(iid);
}

// Without a platform form, the caption reads empty and setting it does nothing.
std::string CPrintDialog::GetCaption() { return dialog_->Form() ? dialog_->Form()->Caption() : std::string(); }

void CPrintDialog::SetCaption(const std::string& caption) {
  if (dialog_->Form()) dialog_->Form()->SetCaption(caption);
}

// Every page getter subtracts 1 and every setter adds 1. For example, SetMinPage(0) stores 1, and
// GetMinPage then returns 0.
int CPrintDialog::GetMinPage() { return dialog_->MinPage - 1; }
void CPrintDialog::SetMinPage(int page) { dialog_->MinPage = page + 1; }
int CPrintDialog::GetMaxPage() { return dialog_->MaxPage - 1; }
void CPrintDialog::SetMaxPage(int page) { dialog_->MaxPage = page + 1; }
int CPrintDialog::GetFromPage() { return dialog_->FromPage - 1; }
void CPrintDialog::SetFromPage(int page) { dialog_->FromPage = page + 1; }
int CPrintDialog::GetToPage() { return dialog_->ToPage - 1; }
void CPrintDialog::SetToPage(int page) { dialog_->ToPage = page + 1; }

// 0 all pages, 1 selection, 2 page numbers; anything else is all pages.
int CPrintDialog::GetPrintRange() { return int(dialog_->PrintRange); }
void CPrintDialog::SetPrintRange(int range) {
  dialog_->PrintRange = range == 1 ? vcl::TPrintRange::prSelection
                        : range == 2 ? vcl::TPrintRange::prPageNums
                                     : vcl::TPrintRange::prAllPages;
}

bool CPrintDialog::GetPrintToFile() { return dialog_->PrintToFile; }
void CPrintDialog::SetPrintToFile(bool toFile) { dialog_->PrintToFile = toFile; }
int CPrintDialog::GetCopies() { return dialog_->Copies; }
void CPrintDialog::SetCopies(int copies) { dialog_->Copies = copies; }
bool CPrintDialog::GetCollate() { return dialog_->Collate; }
void CPrintDialog::SetCollate(bool collate) { dialog_->Collate = collate; }

// Bit 0 print to file, bit 1 page numbers, bit 2 selection.
bool CPrintDialog::Execute() {
  // Each set bit of options_ adds its platform flag. For example, options_ 5 adds print-to-file
  // and selection.
  static const unsigned platformOption[] = {vcl::poPrintToFile, vcl::poPageNums, vcl::poSelection};
  for (int bit = 0; bit < 3; ++bit)
    if (options_ & (1u << bit)) dialog_->Options |= platformOption[bit];
  return dialog_->Execute();
}

}  // namespace fw7
