/*
 * Runs a modal print dialog: Execute builds a PrintForm, fills it from the dialog's properties and
 * the spooler's printer list, and checks page numbers when OK is clicked. The choices are copied
 * back only if the form closes with mrOk. form_ holds the form only while ShowModal runs, so
 * Caption and SetCaption reach it then; otherwise they return an empty string or do nothing.
 * PrintRangeOf and PrintOptionsOf turn stored integers and bit sets into range and option values.
 */
#include "vcl/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "delphi/format.h"
#include "platform/spooler.h"
#include "vcl/form.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// The machine root's printers by name.
std::vector<std::string> SpoolerPrinters() {
  using win::DWORD;
  std::vector<std::string> names;
  const DWORD flags = win::PRINTER_ENUM_LOCAL | win::PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  // The first call passes no buffer and is used only for the byte count it writes to needed. Its
  // return value is not checked, and a needed of zero means there is nothing to list.
  win::EnumPrintersA(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return names;
  std::vector<win::BYTE> buffer(needed);
  // count gives the number of level 4 entries in the filled buffer, and entries with a null name
  // are skipped.
  if (!win::EnumPrintersA(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const win::PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pPrinterName) names.emplace_back(info[i].pPrinterName);
  return names;
}

// The form and its controls, named as a script or test finds them.
struct PrintForm : TForm {
  // Every control has the form as its Qt parent, so each one is destroyed with the form.
  QComboBox* printer = new QComboBox(this);
  QLabel* noPrinter = new QLabel(ToQt("No printers are installed."), this);
  QCheckBox* toFile = new QCheckBox(ToQt("Print to &file"), this);
  QRadioButton* all = new QRadioButton(ToQt("&All"), this);
  QRadioButton* pages = new QRadioButton(ToQt("Pa&ges"), this);
  QRadioButton* selection = new QRadioButton(ToQt("&Selection"), this);
  QSpinBox* from = new QSpinBox(this);
  QSpinBox* to = new QSpinBox(this);
  QSpinBox* copies = new QSpinBox(this);
  QCheckBox* collate = new QCheckBox(ToQt("C&ollate"), this);
  TButton* ok = new TButton(this, "OKBtn", "OK", mrOk);
  TButton* cancel = new TButton(this, "CancelBtn", "Cancel", mrCancel);

  PrintForm() : TForm("TPrintDialog", "Print") {
    printer->setObjectName("PrinterCombo");
    noPrinter->setObjectName("NoPrinterLabel");
    toFile->setObjectName("PrintToFileCheck");
    all->setObjectName("AllRadio");
    pages->setObjectName("PagesRadio");
    selection->setObjectName("SelectionRadio");
    from->setObjectName("FromEdit");
    to->setObjectName("ToEdit");
    copies->setObjectName("CopiesEdit");
    collate->setObjectName("CollateCheck");
    ok->setDefault(true);

    auto* printerBox = new QGroupBox(ToQt("Printer"), this);
    auto* printerRow = new QGridLayout(printerBox);
    auto* nameLabel = new QLabel(ToQt("&Name:"), printerBox);
    nameLabel->setBuddy(printer);
    printerRow->addWidget(nameLabel, 0, 0);
    printerRow->addWidget(printer, 0, 1);
    printerRow->addWidget(noPrinter, 1, 1);
    printerRow->addWidget(toFile, 2, 1);
    printerRow->setColumnStretch(1, 1);

    auto* rangeBox = new QGroupBox(ToQt("Print range"), this);
    auto* range = new QGridLayout(rangeBox);
    range->addWidget(all, 0, 0, 1, 4);
    range->addWidget(pages, 1, 0);
    range->addWidget(new QLabel(ToQt("from:"), rangeBox), 1, 1);
    range->addWidget(from, 1, 2);
    range->addWidget(new QLabel(ToQt("to:"), rangeBox), 1, 3);
    range->addWidget(to, 1, 4);
    range->addWidget(selection, 2, 0, 1, 4);

    auto* copiesBox = new QGroupBox(ToQt("Copies"), this);
    auto* copiesGrid = new QGridLayout(copiesBox);
    auto* copiesLabel = new QLabel(ToQt("Number of &copies:"), copiesBox);
    copiesLabel->setBuddy(copies);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(copies, 0, 1);
    copiesGrid->addWidget(collate, 1, 0, 1, 2);
    // Copies run from 1 to 9999, and Execute raises a stored Copies below 1 to 1.
    copies->setRange(1, 9999);

    auto* middle = new QHBoxLayout;
    middle->addWidget(rangeBox);
    middle->addWidget(copiesBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    // From and To are editable only while Pages is checked. toggled fires both when Pages gains
    // its check and when it loses it, so choosing All or Selection disables the two boxes again.
    auto pagesChosen = [this] { from->setEnabled(pages->isChecked()), to->setEnabled(pages->isChecked()); };
    connect(pages, &QRadioButton::toggled, pagesChosen);
    // Editing either number selects Pages, which in turn enables both boxes through pagesChosen.
    connect(from, &QSpinBox::valueChanged, [this](int) { pages->setChecked(true); });
    connect(to, &QSpinBox::valueChanged, [this](int) { pages->setChecked(true); });
  }
};

}  // namespace

// Returns an empty string if the spooler call fails. The name must fit in 512 bytes, including its
// terminator.
std::string DefaultPrinterName() {
  char name[512];
  win::DWORD size = sizeof name;
  return win::GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

TPrintDialog::TPrintDialog() = default;
TPrintDialog::~TPrintDialog() = default;

// Outside Execute there is no form, so the caption is empty and setting it has no effect.
std::string TPrintDialog::Caption() const { return form_ ? form_->Caption() : std::string(); }

void TPrintDialog::SetCaption(const std::string& caption) {
  if (form_) form_->SetCaption(caption);
}

// 1 maps to selection and 2 to page numbers; any other value, including 0 or a negative one, maps
// to all pages.
TPrintRange PrintRangeOf(int range) {
  return range == 1 ? TPrintRange::prSelection : range == 2 ? TPrintRange::prPageNums : TPrintRange::prAllPages;
}

// Bits 0, 1 and 2 select poPrintToFile, poPageNums and poSelection, and higher bits are ignored.
// For example, 5 has bits 0 and 2 set and gives poPrintToFile | poSelection.
unsigned PrintOptionsOf(std::uint8_t bits) {
  static const unsigned platformOption[] = {poPrintToFile, poPageNums, poSelection};
  unsigned options = 0;
  for (int bit = 0; bit < 3; ++bit)
    if (bits & (1u << bit)) options |= platformOption[bit];
  return options;
}

bool TPrintDialog::Execute() {
  auto form = std::make_unique<PrintForm>();
  PrintForm& f = *form;

  const auto printers = SpoolerPrinters();
  for (const std::string& name : printers) f.printer->addItem(ToQt(name));
  const std::string preferred = PrinterName.empty() ? DefaultPrinterName() : PrinterName;
  // An empty PrinterName falls back to the spooler default. If the name is not listed, findText
  // returns -1, and max turns that into the first printer.
  f.printer->setCurrentIndex(std::max(0, f.printer->findText(ToQt(preferred))));
  // With no printers the combo and OK are disabled and a notice is shown, so the form can only be
  // cancelled.
  f.noPrinter->setVisible(printers.empty());
  f.printer->setEnabled(!printers.empty());
  f.ok->setEnabled(!printers.empty());

  // Print to file is hidden unless its option is set, and the Pages and Selection radios are
  // enabled only when their options are set.
  f.toFile->setVisible(Options & poPrintToFile);
  f.toFile->setChecked(PrintToFile);
  f.pages->setEnabled(Options & poPageNums);
  f.selection->setEnabled(Options & poSelection);
  // Without a known last page only the order of the two is checked.
  const int low = std::max(1, MinPage), high = MaxPage >= low ? MaxPage : 9999;
  // The boxes accept 0..9999 whatever low and high are, so the stored FromPage and ToPage show as
  // they are, and out-of-range values are caught on OK instead.
  for (QSpinBox* box : {f.from, f.to}) box->setRange(0, 9999);
  {
    // Signals are blocked so that loading the stored numbers does not check Pages through the
    // valueChanged handlers.
    const QSignalBlocker blockFrom(f.from), blockTo(f.to);
    f.from->setValue(FromPage);
    f.to->setValue(ToPage);
  }
  // A stored range whose option is not enabled falls back to all pages.
  const TPrintRange range = (PrintRange == TPrintRange::prPageNums && !(Options & poPageNums)) ||
                                    (PrintRange == TPrintRange::prSelection && !(Options & poSelection))
                                ? TPrintRange::prAllPages
                                : PrintRange;
  (range == TPrintRange::prPageNums ? f.pages : range == TPrintRange::prSelection ? f.selection : f.all)
      ->setChecked(true);
  // toggled runs pagesChosen only when Pages changes, so without these lines choosing All or
  // Selection here would leave both boxes enabled.
  f.from->setEnabled(range == TPrintRange::prPageNums);
  f.to->setEnabled(range == TPrintRange::prPageNums);
  f.copies->setValue(std::max(1, Copies));
  f.collate->setChecked(Collate);

  // Pages outside the document's range keep the form open.
  f.ok->SetClickHandler([&f, low, high] {
    if (!f.pages->isChecked()) return;
    const int a = f.from->value(), b = f.to->value();
    // A start after the end is also rejected: with low 1 and high 10, from 8 and to 3 fail.
    if (a < low || a > high || b < low || b > high || a > b) {
      // mrNone stops the pending close, so the warning appears over the still-open form.
      f.SetModalResult(mrNone);
      MessageBox(delphi::Format("This value is not within the page range.\nEnter a number between %d and %d.", low,
                                high),
                 f.Caption(), MessageBoxWarning);
    }
  });

  // form_ owns the form while it is shown. f stays valid until the reset below, which is why the
  // results are read before it.
  form_ = std::move(form);
  const bool confirmed = form_->ShowModal() == mrOk;
  if (confirmed) {
    PrinterName = FromQt(f.printer->currentText());
    // The result is true only when the option allows it, because the hidden box may still hold the
    // stored check.
    PrintToFile = (Options & poPrintToFile) && f.toFile->isChecked();
    PrintRange = f.pages->isChecked()       ? TPrintRange::prPageNums
                 : f.selection->isChecked() ? TPrintRange::prSelection
                                            : TPrintRange::prAllPages;
    // From and To are written back only for a page range, so the other ranges keep the stored
    // numbers.
    if (PrintRange == TPrintRange::prPageNums) FromPage = f.from->value(), ToPage = f.to->value();
    Copies = f.copies->value();
    Collate = f.collate->isChecked();
  }
  form_.reset();
  return confirmed;
}

}  // namespace vcl
