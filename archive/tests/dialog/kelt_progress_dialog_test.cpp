// Kelt with a display: its work runs in the framework's progress dialog,
// which shows the current file and the count and stops at Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <filesystem>
#include <optional>

#include "archive/kelt_extracter.h"
#include "archive/kelt_maker.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/init.h"
#include "framework6/vcl/init_dialogs.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "vcl/testing/screenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

class KeltDialogTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    dialogs.emplace();
    fw6::CFileEventLog::SetLogFileName(root / "test.log");
    for (int i = 0; i < 6; ++i) WriteFile(root / ("s/folder/file" + std::to_string(i) + ".txt"), std::string(100, 'a' + i));
    fw6::TOwned<rumbo::CKeltMaker> maker(fw6::New<rumbo::CKeltMaker>(nullptr));
    maker->Archive.Folder = root / "s";
    maker->Archive.FileName = root / "a.rar";
    maker->Execute();
  }
  void TearDown() override {
    dialogs.reset();
    fw6::ShutdownFramework();
  }
  std::optional<fw6::CDialogsSession> dialogs;

  // The texts the dialog shows, as a person reads them.
  static std::string ShownTexts() {
    std::string texts;
    for (auto* label : QApplication::activeModalWidget()->findChildren<QLabel*>())
      texts += label->text().toStdString() + "\n";
    return texts;
  }
};

// The dialog is photographed at the third of six files; Cancel at the
// fourth stops the run before the rest.
TEST_F(KeltDialogTest, ProgressDialogShowsTheFileAndCountAndCancelStops) {
  fw6::TOwned<rumbo::CKeltExtracter> extracter(fw6::New<rumbo::CKeltExtracter>(nullptr));
  extracter->Archive.Folder = root / "dest";
  extracter->Archive.FileName = root / "a.rar";
  std::string shown;
  int bar = -1;
  extracter->OnProgress = [&](fw6::CExecutableComponent*, std::int32_t position, std::int32_t total) {
    ASSERT_EQ(total, 6);
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    if (position == 3) {
      QApplication::processEvents();
      shown = ShownTexts();
      if (auto* progress = dialog->findChild<QProgressBar*>()) bar = progress->value();
      vcl::testing::Screenshot(*dialog, "kelt-progress-dialog");
    }
    if (position == 4) extracter->Abort();
  };
  fw6::CDialogs::Execute(extracter.get());
  EXPECT_TRUE(extracter->IsAborted());
  EXPECT_NE(shown.find("Extracting file 'file"), std::string::npos) << shown;
  EXPECT_GT(bar, 0);
  EXPECT_FALSE(fs::exists(root / "dest/folder/file5.txt"));
}

// The real program with a display unpacks through the dialog and says how it
// ended in its exit code; a failure is shown by the dialog's error box.
TEST_F(KeltDialogTest, KeltRunsInTheDialogWithADisplay) {
  ASSERT_EQ(RunProgram({testing_support::BinPath("Kelt"), "-x", root / "dest", root / "a.rar"}, "", root / "kelt.out",
                       true),
            0)
      << ReadFile(root / "kelt.out");
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadFile(root / ("dest/folder/file" + std::to_string(i) + ".txt")), std::string(100, 'a' + i));
  // A damaged archive fails with 2, its error shown in the application's box.
  WriteFile(root / "bad.rar", "RUMB");
  EXPECT_EQ(RunProgram({testing_support::BinPath("Kelt"), "-x", root / "dest2", root / "bad.rar"}, "", root / "kelt.out",
                       true),
            2);
  const std::string boxes = ReadFile(root / "msgbox/boxes.log");
  EXPECT_NE(boxes.find("[Error] Unknown file format"), std::string::npos) << boxes;
}

}  // namespace
