/*
 * Tests the factory registration of the dialog interfaces, then drives the file and print dialogs
 * while they run. One table checks that each interface yields its named class, owned by the
 * application object, and that releasing it leaves no component, guarded memory or top-level
 * window behind. The base interfaces must fail with the factory's not-found exception. The file
 * dialogs are Qt's QFileDialog reached through the wrapper; the print dialog is a form over the
 * spooler's printers. Steps queued with Active or WhenModal run inside the modal loop that Execute
 * starts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialog_test_support.h"
#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/vcl/init_vcl.h"
#include "framework7/vcl/print_dialog.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"
#include "vcl/form.h"
#include "vcl/print_dialog.h"
#include "vcl/testing/screenshot.h"

namespace {

using namespace fw7;

using test::Registered;

// Each row pairs the factory call for one interface with the class name ClassName must report,
// spelled exactly as EXPECT_STREQ compares it.
TEST_F(Registered, EachRowGivesItsClassOwnedByTheApplicationAndReleaseFreesIt) {
  const struct {
    std::function<IPtr<IDialog>(TComponent*)> create;
    const char* cls;
  } rows[] = {{&CComponentFactory::Create<IMessageBox>, "CMessageBox"},
              {&CComponentFactory::Create<IAsyncMessageBox>, "CASyncMessageBox"},
              {&CComponentFactory::Create<IAlertBox>, "CAlertBox"},
              {&CComponentFactory::Create<ITypingConfirmBox>, "CTypingConfirmBox"},
              {&CComponentFactory::Create<IInputDialog>, "CInputDialog"},
              {&CComponentFactory::Create<IComboInputDialog>, "CComboInputDialog"},
              {&CComponentFactory::Create<IBrowseFolderDialog>, "CBrowseFolderDialog"},
              {&CComponentFactory::Create<IOpenFileDialog>, "COpenFileDialog"},
              {&CComponentFactory::Create<ISaveFileDialog>, "CSaveFileDialog"},
              {&CComponentFactory::Create<IPrintDialog>, "CPrintDialog"},
              {&CComponentFactory::Create<IAboutDialog>, "CAboutDialog"},
              {&CComponentFactory::Create<IRadioSelectDialog>, "CRadioSelectDialog"},
              {&CComponentFactory::Create<IListSelectDialog>, "CListSelectDialog"},
              {&CComponentFactory::Create<IPasswordDialog>, "CPasswordDialog"},
              {&CComponentFactory::Create<IExecuteDialog>, "CExecuteDialog"},
              {&CComponentFactory::Create<IExecuteDialog2>, "CExecuteDialog2"},
              {&CComponentFactory::Create<IAsyncProgressBox>, "CAsyncProgressBox"},
              {&CComponentFactory::Create<ITextViewerDialog>, "CTextViewerDialog"}};
  CDialogBox::GetDefaultCaption();  // made once and kept: not the dialogs'
  // The baselines are taken after the default caption exists, so its one-time allocation is not
  // counted against the first row.
  const int guarded = CMemoryService::Count();
  const auto windows = QApplication::topLevelWidgets().size();
  for (const auto& row : rows) {
    IPtr<IDialog> dialog = row.create(application);
    auto* object = dynamic_cast<TComponent*>(dialog.Get());
    ASSERT_NE(object, nullptr) << row.cls;
    EXPECT_STREQ(object->ClassName(), row.cls);
    EXPECT_EQ(object->Owner(), application);
    // Only the dialog of this row is owned, since the previous row's dialog was released in its
    // own pass.
    EXPECT_EQ(application->ComponentCount(), 1);
    // Dropping the only reference must bring the owned components, guarded memory count and
    // top-level windows back to the baselines.
    dialog.Reset();
    EXPECT_EQ(application->ComponentCount(), 0) << row.cls;
    EXPECT_EQ(CMemoryService::Count(), guarded) << row.cls;
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << row.cls;
  }
}

TEST_F(Registered, TheBaseAndTextPrintInterfacesAreNotFound) {
  // None of these ids is registered for creation.
  for (const TGUID& iid : {IDialog::IID, IBrowseFileDialog::IID, ITextPrintDialog::IID}) {
    void* p = nullptr;
    try {
      CComponentFactory::CreateComponent(iid, application, &p);
      // Reached only if creation did not throw; the failure names the id.
      ADD_FAILURE() << GUIDToString(iid);
    } catch (const CInterfaceNotFoundException& e) {
      // The message quotes the id in its string form.
      EXPECT_EQ(e.Message(), "Interface '" + GUIDToString(iid) + "' not found.");
    }
  }
}

// Qt's own dialog, driven while it runs.
struct FileDialogs : Registered {
  // Two text files and one csv give the filter test something to tell apart.
  std::string folder = root / "docs";
  FileDialogs() {
    testing_support::WriteFile(folder + "/a.txt", "a");
    testing_support::WriteFile(folder + "/b.txt", "b");
    testing_support::WriteFile(folder + "/c.csv", "c");
  }
  // Found by object name, which works only while the dialog is Qt's widget-based one.
  static QLineEdit* NameField(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }
  // Return in the name field confirms the dialog as its accept button does.
  static void Confirm(QFileDialog& d) { QTest::keyClick(NameField(d), Qt::Key_Return); }
};

TEST_F(FileDialogs, OpenRefusesAMissingFileAndStaysOpenAndTheCurrentFolderStays) {
  // Kept to check that browsing does not change the process's current folder.
  const QString cwd = QDir::currentPath();
  auto open = CComponentFactory::Create<IOpenFileDialog>(application);
  open->SetInitialDir(folder);
  open->SetCaption("Open");
  // The concrete wrapper exposes its QFileDialog so that the steps can fill it in while it runs.
  auto& dialog = dynamic_cast<COpenFileDialog*>(open.Get())->Dialog();
  bool refused = false;
  test::Active(dialog, [&] {
    NameField(dialog)->setText("missing.txt");
    // The refusal is a nested box; the dialog is still open under it.
    test::WhenModal<QMessageBox>([&](QMessageBox& box) {
      refused = true;
      box.accept();
      test::Active(dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        vcl::testing::Screenshot(dialog, "COpenFileDialog");
        NameField(dialog)->setText("a.txt");
        Confirm(dialog);
      });
    });
    // The first Confirm, with the missing name, is the one that gets refused.
    Confirm(dialog);
  });
  ASSERT_TRUE(open->Execute());
  EXPECT_TRUE(refused);
  // The chosen name is joined to the starting folder.
  EXPECT_EQ(open->GetFileName(), folder + "/a.txt");
  EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(FileDialogs, SeveralFilesWithBitZeroAndFilterIndexCountsFromZero) {
  auto open = CComponentFactory::Create<IOpenFileDialog>(application);
  open->SetInitialDir(folder);
  // The test name ties bit 0 to choosing several files; the other option bits are kept.
  open->SetOptions(open->GetOptions() | 1);
  open->GetFilter()->Add("Text files", "txt", -1);
  open->GetFilter()->Add("Tables", "csv", -1);
  // Index 0 selects the first filter, checked against nameFilters().value(0) once the dialog
  // shows.
  open->SetFilterIndex(0);
  auto& dialog = dynamic_cast<COpenFileDialog*>(open.Get())->Dialog();
  test::Active(dialog, [&] {
    EXPECT_EQ(dialog.nameFilters().size(), 2);
    EXPECT_EQ(dialog.selectedNameFilter(), dialog.nameFilters().value(0));
    // Two quoted names in the one field select both files.
    NameField(dialog)->setText("\"a.txt\" \"b.txt\"");
    Confirm(dialog);
  });
  ASSERT_TRUE(open->Execute());
  EXPECT_EQ(open->GetFiles()->Count(), 2);
  // The index reads back from zero as well, after the user kept the first filter.
  EXPECT_EQ(open->GetFilterIndex(), 0);

  // An empty filter keeps the dialog's own.
  auto save = CComponentFactory::Create<ISaveFileDialog>(application);
  auto& saveDialog = dynamic_cast<CSaveFileDialog*>(save.Get())->Dialog();
  // The filter is set on the Qt dialog itself; the wrapper's own filter is empty, so Execute
  // leaves this one alone.
  saveDialog.setNameFilter("Own (*.own)");
  test::Active(saveDialog, [&] {
    EXPECT_EQ(saveDialog.nameFilters(), QStringList{"Own (*.own)"});
    saveDialog.reject();
  });
  // Rejecting the dialog makes Execute return false.
  EXPECT_FALSE(save->Execute());
}

// Our own form over the spooler's printers, driven while it runs.
struct PrintDialogs : Registered {
  template <class W>
  static W& Control(vcl::TPrintDialog& d, const char* name) {
    return *d.Form()->findChild<W*>(name);
  }
};

TEST_F(PrintDialogs, ListsTheSpoolersPrintersCountsPagesFromZeroAndRefusesPagesOutOfRange) {
  platform::AddTargetPrinter("Office Laser", root / "out/laser");
  platform::AddTargetPrinter("Draft Printer", root / "out/draft");
  // Draft Printer is made the default so that the combo must start on it and not on the first
  // printer added.
  ASSERT_TRUE(win::SetDefaultPrinterA("Draft Printer"));
  auto print = CComponentFactory::Create<IPrintDialog>(application);
  auto& dialog = dynamic_cast<CPrintDialog*>(print.Get())->Dialog();
  // The starting options are checked before one more bit is added.
  EXPECT_EQ(print->GetOptions(), 0b100);
  print->SetOptions(print->GetOptions() | 0b10);
  print->SetMinPage(0);
  print->SetMaxPage(4);
  print->SetFromPage(1);
  print->SetToPage(2);
  print->SetPrintRange(2);
  print->SetCopies(2);
  // For example, SetMinPage(0) gives 1 and SetToPage(2) gives 3.
  EXPECT_EQ(dialog.MinPage, 1);  // the platform dialog counts from 1
  EXPECT_EQ(dialog.ToPage, 3);
  EXPECT_EQ(print->GetCaption(), "");  // no window yet
  print->SetCaption("Never shown");
  EXPECT_THROW(print->SetBounds(1, 2, 3, 4), CNotImplementedException);

  bool refused = false;
  // Catches the print form once Execute shows it.
  test::WhenModal<vcl::TForm>([&](vcl::TForm&) {
    auto& printers = Control<QComboBox>(dialog, "PrinterCombo");
    EXPECT_EQ(printers.count(), 2);
    EXPECT_EQ(printers.currentText(), "Draft Printer");
    EXPECT_TRUE(Control<QRadioButton>(dialog, "PagesRadio").isChecked());
    // The From page set as 1 is shown as 2.
    EXPECT_EQ(Control<QSpinBox>(dialog, "FromEdit").value(), 2);
    EXPECT_TRUE(Control<QRadioButton>(dialog, "SelectionRadio").isEnabled());
    EXPECT_FALSE(Control<QWidget>(dialog, "PrintToFileCheck").isVisible());
    // While the form is shown, the caption comes from it; afterwards it reads empty again.
    EXPECT_EQ(print->GetCaption(), "Print");
    print->SetCaption("Print report");
    printers.setCurrentText("Office Laser");
    vcl::testing::Screenshot(*dialog.Form(), "IPrintDialog_Driven");
    // The last page, 4, is 5 on the platform side, so the refusal names the range 1 to 5.
    Control<QSpinBox>(dialog, "ToEdit").setValue(9);  // past the last page
    test::WhenModal<QMessageBox>([&](QMessageBox& box) {
      refused = box.text().contains("between 1 and 5");
      box.accept();
      // Retried inside the still-open form, with the last allowed page.
      test::Active(*dialog.Form(), [&] {
        EXPECT_TRUE(dialog.Form()->isVisible());
        Control<QSpinBox>(dialog, "ToEdit").setValue(5);
        Control<QPushButton>(dialog, "OKBtn").click();
      });
    });
    Control<QPushButton>(dialog, "OKBtn").click();
  });
  // The results read back counting from zero: To page 5 in the form becomes 4, and From page 1 is
  // unchanged.
  ASSERT_TRUE(print->Execute());
  EXPECT_TRUE(refused);
  EXPECT_EQ(dialog.PrinterName, "Office Laser");
  EXPECT_EQ(print->GetPrintRange(), 2);
  EXPECT_EQ(print->GetFromPage(), 1);
  EXPECT_EQ(print->GetToPage(), 4);
  EXPECT_EQ(print->GetCopies(), 2);
  EXPECT_EQ(print->GetCaption(), "");
}

TEST_F(PrintDialogs, OptionsAreOnlyAddedAndWithoutPrintersOnlyCancelRemains) {
  auto print = CComponentFactory::Create<IPrintDialog>(application);
  auto& dialog = dynamic_cast<CPrintDialog*>(print.Get())->Dialog();
  // Set on the platform dialog directly. SetOptions(0) below must not remove it, since options are
  // only added.
  dialog.Options = vcl::poPrintToFile;
  print->SetOptions(0);
  print->SetPrintRange(1);  // selection, which the options do not offer
  test::WhenModal<vcl::TForm>([&](vcl::TForm&) {
    EXPECT_TRUE(Control<QWidget>(dialog, "PrintToFileCheck").isVisible());
    // No printer was added in this test, so the label is shown and OK cannot be pressed.
    EXPECT_TRUE(Control<QLabel>(dialog, "NoPrinterLabel").isVisible());
    EXPECT_FALSE(Control<QPushButton>(dialog, "OKBtn").isEnabled());
    // The requested selection range is not offered, so the form starts on All.
    EXPECT_TRUE(Control<QRadioButton>(dialog, "AllRadio").isChecked());
    Control<QPushButton>(dialog, "CancelBtn").click();
  });
  EXPECT_FALSE(print->Execute());
  EXPECT_EQ(dialog.Options, vcl::poPrintToFile);
  EXPECT_EQ(print->GetPrintRange(), 1);  // a cancelled dialog changes nothing
}

}  // namespace
