#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/vcl/init_vcl.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/screenshot.h"

namespace {

using namespace fw7;

void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

struct Registered : testing_support::MachineRootTest {
  CComponent* application = New<CComponent>(nullptr);
  Registered() { CInitVcl::Initialize(application); }
  ~Registered() override {
    CInitVcl::Finalize();
    CDialogBox::SetApplication(nullptr);
    Free(application);
  }
};

TEST_F(Registered, EachRowGivesItsClassOwnedByTheApplicationAndReleaseFreesIt) {
  const struct {
    std::function<IPtr<IDialog>(TComponent*)> create;
    const char* cls;
  } rows[] = {{&CComponentFactory::Create<IAlertBox>, "CAlertBox"},
              {&CComponentFactory::Create<IOpenFileDialog>, "COpenFileDialog"},
              {&CComponentFactory::Create<ISaveFileDialog>, "CSaveFileDialog"}};
  CDialogBox::GetDefaultCaption();  // made once and kept: not the dialogs'
  const int guarded = CMemoryService::Count();
  const auto windows = QApplication::topLevelWidgets().size();
  for (const auto& row : rows) {
    IPtr<IDialog> dialog = row.create(application);
    auto* object = dynamic_cast<TComponent*>(dialog.Get());
    ASSERT_NE(object, nullptr) << row.cls;
    EXPECT_STREQ(object->ClassName(), row.cls);
    EXPECT_EQ(object->Owner(), application);
    EXPECT_EQ(application->ComponentCount(), 1);
    dialog.Reset();
    EXPECT_EQ(application->ComponentCount(), 0) << row.cls;
    EXPECT_EQ(CMemoryService::Count(), guarded) << row.cls;
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << row.cls;
  }
}

TEST_F(Registered, TheBaseAndTextPrintInterfacesAreNotFound) {
  for (const TGUID& iid : {IDialog::IID, IBrowseFileDialog::IID, ITextPrintDialog::IID}) {
    void* p = nullptr;
    try {
      CComponentFactory::CreateComponent(iid, application, &p);
      ADD_FAILURE() << GUIDToString(iid);
    } catch (const CInterfaceNotFoundException& e) {
      EXPECT_EQ(e.Message(), "Interface '" + GUIDToString(iid) + "' not found.");
    }
  }
}

// Qt's own dialog, driven while it runs.
struct FileDialogs : Registered {
  std::string folder = root / "docs";
  FileDialogs() {
    testing_support::WriteFile(folder + "/a.txt", "a");
    testing_support::WriteFile(folder + "/b.txt", "b");
    testing_support::WriteFile(folder + "/c.csv", "c");
  }
  static QLineEdit* NameField(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }
  static void Confirm(QFileDialog& d) { QTest::keyClick(NameField(d), Qt::Key_Return); }
};

TEST_F(FileDialogs, OpenRefusesAMissingFileAndStaysOpenAndTheCurrentFolderStays) {
  const QString cwd = QDir::currentPath();
  auto open = CComponentFactory::Create<IOpenFileDialog>(application);
  open->SetInitialDir(folder);
  open->SetCaption("Open");
  auto& dialog = dynamic_cast<COpenFileDialog*>(open.Get())->Dialog();
  bool refused = false;
  Later([&] {
    NameField(dialog)->setText("missing.txt");
    Later([&] {
      // The refusal is a nested box; the dialog is still open under it.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        refused = true;
        box->accept();
      }
      Later([&] {
        EXPECT_TRUE(dialog.isVisible());
        vcl::testing::Screenshot(dialog, "COpenFileDialog");
        NameField(dialog)->setText("a.txt");
        Confirm(dialog);
      });
    });
    Confirm(dialog);
  });
  ASSERT_TRUE(open->Execute());
  EXPECT_TRUE(refused);
  EXPECT_EQ(open->GetFileName(), folder + "/a.txt");
  EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(FileDialogs, SeveralFilesWithBitZeroAndFilterIndexCountsFromZero) {
  auto open = CComponentFactory::Create<IOpenFileDialog>(application);
  open->SetInitialDir(folder);
  open->SetOptions(open->GetOptions() | 1);
  open->GetFilter()->Add("Text files", "txt", -1);
  open->GetFilter()->Add("Tables", "csv", -1);
  open->SetFilterIndex(0);
  auto& dialog = dynamic_cast<COpenFileDialog*>(open.Get())->Dialog();
  Later([&] {
    EXPECT_EQ(dialog.nameFilters().size(), 2);
    EXPECT_EQ(dialog.selectedNameFilter(), dialog.nameFilters().value(0));
    NameField(dialog)->setText("\"a.txt\" \"b.txt\"");
    Confirm(dialog);
  });
  ASSERT_TRUE(open->Execute());
  EXPECT_EQ(open->GetFiles()->Count(), 2);
  EXPECT_EQ(open->GetFilterIndex(), 0);

  // An empty filter keeps the dialog's own.
  auto save = CComponentFactory::Create<ISaveFileDialog>(application);
  auto& saveDialog = dynamic_cast<CSaveFileDialog*>(save.Get())->Dialog();
  saveDialog.setNameFilter("Own (*.own)");
  Later([&] {
    EXPECT_EQ(saveDialog.nameFilters(), QStringList{"Own (*.own)"});
    saveDialog.reject();
  });
  EXPECT_FALSE(save->Execute());
}

}  // namespace
