// The file, print and browse-folder dialog objects, created by interface as
// programs get them and driven while the platform dialogs run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/browse_folder.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "fw6_vcl_test_support.h"
#include "vcl/text.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;
using fw6_testing::WhenModal;

namespace {

// Registers the open, save, print and browse-folder dialog classes and writes three files, each
// holding its own name, into root/docs.
struct DialogObjects : fw6_testing::FormsTest {
  std::string folder = root / "docs";
  void SetUp() override {
    FormsTest::SetUp();
    CObjectManager::RegisterInterface(IOpenFileDialog::IID, ClassRef<COpenFileDialog>());
    CObjectManager::RegisterInterface(ISaveFileDialog::IID, ClassRef<CSaveFileDialog>());
    CObjectManager::RegisterInterface(IPrintDialog::IID, ClassRef<CPrintDialog>());
    CObjectManager::RegisterInterface(IBrowseFolderDialog::IID, ClassRef<CBrowseFolderDialog>());
    for (const char* name : {"a.txt", "b.txt", "c.csv"}) testing_support::WriteFile(folder + "/" + name, name);
  }
  // Each dialog object is created by interface with the dialogs' application component as owner.
  template <class I>
  IPtr<I> Create() {
    return CSystem::ObjectManager()->CreateInterface<I>(CDialogs::GetApplication());
  }
  // Finds the name field by its object name inside the widget-based file dialog.
  static QLineEdit* NameField(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }
  // Types the names and presses Return, accepting the dialog as a user would.
  static void Choose(QFileDialog& d, const char* names) {
    NameField(d)->setText(names);
    QTest::keyClick(NameField(d), Qt::Key_Return);
  }
};

TEST_F(DialogObjects, OpenChoosesSeveralFilesAndCountsTheFilterFromZero) {
  IPtr<IOpenFileDialog> open = Create<IOpenFileDialog>();
  // The default options are 0b110, and adding bit 0 below gives 0b111, which the check inside the
  // loop shows as ExistingFiles, a multiple-file choice.
  EXPECT_EQ(open->GetOptions(), 0b110);  // path and file must exist
  EXPECT_THROW(open->SetBounds(1, 2, 3, 4), CUnsupportedOperationException);
  open->SetCaption("Open documents");
  open->SetInitialDir(folder);
  open->SetOptions(open->GetOptions() | 1);
  open->GetFilter()->AddFilter("Text files", ".txt", -1);
  open->GetFilter()->AddFilter("Tables", ".csv", -1);
  // Filter indexes count from zero, so index 0 selects "Text files".
  open->SetFilterIndex(0);
  QFileDialog& dialog = dynamic_cast<COpenFileDialog*>(open.Get())->Dialog();
  fw6_testing::Active(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), "Open documents");
    EXPECT_EQ(dialog.nameFilters().size(), 2);
    EXPECT_EQ(dialog.selectedNameFilter(), dialog.nameFilters().value(0));  // index 0: the first filter
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    vcl::testing::Screenshot(dialog, "fw6-IOpenFileDialog-Driven");
    // Quoted, space-separated names choose both files in one go.
    Choose(dialog, "\"a.txt\" \"b.txt\"");
  });
  ASSERT_TRUE(open->Execute());
  ASSERT_EQ(open->GetFiles()->Count(), 2);
  EXPECT_EQ(open->GetFiles()->Get(1), folder + "/b.txt");
  // GetFileName is the first chosen file and GetFiles holds all of them in order.
  EXPECT_EQ(open->GetFileName(), folder + "/a.txt");
  EXPECT_EQ(open->GetFilterIndex(), 0);
}

// The facade's save operation now runs the real save dialog.
TEST_F(DialogObjects, SaveFileThroughTheFacadeHandsBackNameAndFilterIndex) {
  int filterIndex = 1;
  std::string fileName = "report";
  bool asksBeforeOverwriting = false;
  WhenModal<QFileDialog>([&](QFileDialog& shown) {
    QFileDialog* dialog = &shown;
    asksBeforeOverwriting = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    EXPECT_EQ(dialog->selectedNameFilter(), "Tables (*.csv)");
    EXPECT_EQ(vcl::FromQt(NameField(*dialog)->text()), "report");
    vcl::testing::Screenshot(*dialog, "fw6-ISaveFileDialog-Driven");
    Choose(*dialog, "new-table");
  });
  // Filter index 1 preselects "Tables (*.csv)" and the name field starts as "report"; typing
  // "new-table" comes back as the full path with the default extension ".csv" added.
  ASSERT_TRUE(CDialogs::SaveFile({"Text files", "Tables"}, &filterIndex, folder, &fileName, "csv", {".txt", ".csv"}));
  EXPECT_TRUE(asksBeforeOverwriting);
  EXPECT_EQ(fileName, folder + "/new-table.csv");
  EXPECT_EQ(filterIndex, 1);

  WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.close(); });
  // Closing the dialog makes SaveFile return false and leaves fileName as it was.
  EXPECT_FALSE(CDialogs::SaveFile({}, nullptr, "", &fileName, "", {}));
  EXPECT_EQ(fileName, folder + "/new-table.csv");  // a cancelled dialog changes nothing
}

TEST_F(DialogObjects, PrintCountsPagesFromZeroAndOnlyAddsOptions) {
  IPtr<IPrintDialog> print = Create<IPrintDialog>();
  vcl::TPrintDialog& dialog = dynamic_cast<CPrintDialog*>(print.Get())->Dialog();
  // The default options are 0b100, and no caption is available before the dialog window exists.
  EXPECT_EQ(print->GetOptions(), 0b100);  // selection
  EXPECT_EQ(print->GetCaption(), "");     // no window yet
  EXPECT_THROW(print->SetBounds(1, 2, 3, 4), CUnsupportedOperationException);
  dialog.Options = vcl::poPrintToFile;
  // Setting 0b010 adds poPageNums to the poPrintToFile already on the platform dialog instead of
  // replacing it.
  print->SetOptions(0b010);
  print->SetMaxPage(4);
  print->SetFromPage(1);
  print->SetToPage(2);
  print->SetPrintRange(2);
  // Page numbers count from zero here and from 1 on the platform dialog: max page 4 becomes 5,
  // from page 1 becomes 2, and to page 2 shows as 3 in the spin box.
  EXPECT_EQ(dialog.MaxPage, 5);  // the platform dialog counts from 1
  EXPECT_EQ(dialog.FromPage, 2);
  WhenModal<vcl::TForm>([&](vcl::TForm& shown) {
    ASSERT_EQ(dialog.Form(), &shown);
    EXPECT_EQ(print->GetCaption(), "Print");
    EXPECT_TRUE(dialog.Form()->findChild<QRadioButton*>("PagesRadio")->isChecked());
    EXPECT_EQ(dialog.Form()->findChild<QSpinBox*>("ToEdit")->value(), 3);
    vcl::testing::Screenshot(*dialog.Form(), "fw6-IPrintDialog-Driven");
    dialog.Form()->findChild<QPushButton*>("CancelBtn")->click();
  });
  // Cancelling returns false and still reports to page 2, counted from zero.
  EXPECT_FALSE(print->Execute());
  EXPECT_EQ(dialog.Options, vcl::poPrintToFile | vcl::poPageNums);
  EXPECT_EQ(print->GetToPage(), 2);
}

TEST_F(DialogObjects, BrowseFolderRefusesATypedPathInTheErrorBoxAndCancelKeepsTheFolder) {
  IPtr<IBrowseFolderDialog> browse = Create<IBrowseFolderDialog>();
  auto& impl = dynamic_cast<CBrowseFolderDialog&>(*browse.Get());
  // Before a folder is set, the dialog reports the process's current directory.
  EXPECT_EQ(browse->GetFolder(), vcl::FromQt(QDir::currentPath()));
  EXPECT_THROW(browse->SetBounds(1, 2, 3, 4), CUnsupportedOperationException);
  browse->SetCaption("Pick a folder");
  browse->SetFolder(folder);
  // With the options set here, a typed path that does not exist is refused.
  browse->SetOptions(1 << 6);
  WhenModal<vcl::TFolderBrowserForm>([&](vcl::TFolderBrowserForm& shown) {
    vcl::TFolderBrowserForm* b = impl.Browser();
    ASSERT_EQ(b, &shown);
    EXPECT_EQ(b->Caption(), "Pick a folder");
    EXPECT_EQ(b->SelectedPath(), folder);
    vcl::testing::Screenshot(*b, "fw6-IBrowseFolderDialog-Driven");
    // Refusing keeps the same browser object open and reports "Invalid path: '/no/such/folder'" in
    // the error box, and Cancel then keeps the folder that was set.
    b->findChild<QLineEdit*>("edtPath")->setText("/no/such/folder");
    b->findChild<QPushButton*>("btnOK")->click();
    EXPECT_TRUE(b->isVisible());  // the refusal keeps the browser open
    EXPECT_EQ(impl.Browser(), b);
    b->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(browse->Execute());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Invalid path: '/no/such/folder'"});
  EXPECT_EQ(browse->GetFolder(), folder);

  WhenModal<vcl::TFolderBrowserForm>([&](vcl::TFolderBrowserForm&) {
    // A typed path to the existing folder is accepted and becomes the dialog's folder.
    impl.Browser()->findChild<QLineEdit*>("edtPath")->setText(vcl::ToQt(root / "docs"));
    impl.Browser()->findChild<QPushButton*>("btnOK")->click();
  });
  EXPECT_TRUE(browse->Execute());
  EXPECT_EQ(browse->GetFolder(), folder);
}

// A handler that sets the flag lets the refusal close the browser.
class CDismissingBrowser : public CBrowseFolderDialog {
  DELPHI_COMPONENT_CLASS(CDismissingBrowser, CBrowseFolderDialog)

 public:
  using CBrowseFolderDialog::CBrowseFolderDialog;

 protected:
  // Setting dismiss makes a refused path close the browser as a cancel, with no error box and the
  // folder unchanged.
  void ValidateFailed(vcl::TFolderBrowserForm&, const std::string&, bool& dismiss) override { dismiss = true; }
};

TEST_F(DialogObjects, ARefusalTheHandlerDismissesClosesTheBrowserWithoutAChoice) {
  // Created with no owner and queried for the interface through its IDialog base.
  auto* impl = New<CDismissingBrowser>(nullptr);
  IPtr<IBrowseFolderDialog> browse = QueryAs<IBrowseFolderDialog>(static_cast<IInterface*>(static_cast<IDialog*>(impl)));
  browse->SetOptions(1 << 6);
  const std::string before = browse->GetFolder();
  WhenModal<vcl::TFolderBrowserForm>([&](vcl::TFolderBrowserForm&) {
    impl->Browser()->findChild<QLineEdit*>("edtPath")->setText("/no/such/folder");
    impl->Browser()->findChild<QPushButton*>("btnOK")->click();
  });
  EXPECT_FALSE(browse->Execute());
  EXPECT_EQ(browse->GetFolder(), before);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
