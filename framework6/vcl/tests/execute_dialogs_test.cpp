/*
 * Tests the execute dialog obtained from the object manager, which runs a component and reports
 * its status, progress and output on the execute form. CWork's DoExecute calls whatever lambda a
 * test stores, and CAcceptingSave answers the save-file interface by accepting at once with a name
 * inside a shared folder. The fixture registers CExecuteDialog, creates one, keeps a pointer to
 * its form and turns on run-on-show. Each test queues steps with Active to run inside the modal
 * loop of the next Execute; firing the form's timer starts the run, and the steps then press
 * buttons or close the form before Execute returns its status.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <filesystem>
#include <regex>

#include "delphi/date_time.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/execute_dialogs.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"
#include "vcl/text.h"

using namespace fw6;
using fw6_testing::Active;
using fw6_testing::FormsTest;

namespace {

class CWork : public CExecutableComponent {
 public:
  explicit CWork(TComponent* owner) : CExecutableComponent(owner) {}
  std::function<void(CWork&)> work;

 protected:
  // An empty work lambda makes the run do nothing at all.
  void DoExecute() override {
    if (work) work(*this);
  }
};

// Accepts every save with the proposed name inside the test's folder.
class CAcceptingSave : public CAbstractDialog, public virtual ISaveFileDialog {
  DELPHI_COMPONENT_CLASS(CAcceptingSave, CAbstractDialog)

 public:
  explicit CAcceptingSave(TComponent* owner) : CAbstractDialog(owner), filter_(New<CFileFilter>()) {}
  // A function-local static shared by every instance, so a test can set the folder before the
  // object manager creates the dialog.
  static std::string& Folder() {
    static std::string folder;
    return folder;
  }
  void* FindInterface(const TGUID& iid) override {
    if (iid == ISaveFileDialog::IID) return static_cast<ISaveFileDialog*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  CFileFilter* GetFilter() override { return filter_.get(); }
  void SetDefaultExt(const std::string&) override {}
  std::string GetDefaultExt() override { return {}; }
  std::string GetInitialDir() override { return {}; }
  std::uint8_t GetOptions() override { return 0; }
  void SetOptions(std::uint8_t) override {}
  int GetFilterIndex() override { return 0; }
  void SetFilterIndex(int) override {}
  // The saved file lands in Folder() under whatever name the form proposed through SetFileName.
  std::string GetFileName() override { return Folder() + "/" + name_; }
  void SetFileName(const std::string& fileName) override { name_ = fileName; }
  void SetInitialDir(const std::string&) override {}
  // Accepts at once without showing anything.
  bool Execute() override { return true; }

 private:
  TOwned<CFileFilter> filter_;
  std::string name_;
};

struct ExecuteTest : FormsTest {
  TOwned<CWork> work{New<CWork>(nullptr)};
  IPtr<IExecuteDialog> dialog;
  CCustomExecuteForm* form = nullptr;
  void SetUp() override {
    FormsTest::SetUp();
    CObjectManager::RegisterInterface(IExecuteDialog::IID, ClassRef<CExecuteDialog>());
    dialog = CSystem::ObjectManager()->CreateInterface<IExecuteDialog>();
    // The form belongs to the dialog object, so this raw pointer stays valid only while dialog
    // holds it.
    form = &dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
    dialog->SetOptions(vcl::eoRunOnShow);
  }
  void TearDown() override {
    // The dialog is released before the component it ran is freed.
    dialog = {};
    work.reset();
    FormsTest::TearDown();
  }
  vcl::TButton* Button(const char* name) const { return form->findChild<vcl::TButton*>(name); }
  std::string Text(const char* label) const { return vcl::FromQt(form->findChild<QLabel*>(label)->text()); }
};

// A run with no output closes the form itself; a run with output keeps it open, grows it and swaps
// Cancel for OK.
TEST_F(ExecuteTest, RunsOnShowClosesWithoutOutputAndOtherwiseGrowsAndShowsOk) {
  work->work = [](CWork& w) { w.ShowStatus("Checking"); };
  Active(*form, [&] { form->FireTimer(); });
  EXPECT_EQ(dialog->Execute(work.get()), esDone);
  EXPECT_FALSE(form->isVisible());

  const int designedHeight = form->height();
  work->work = [&](CWork& w) {
    w.ShowProgress(100, 200);
    // Progress 150 of 200 later shows as 75%.
    w.ShowProgress(0, 200);  // 0 resets the bar to 0..100
    EXPECT_EQ(form->findChild<QProgressBar*>("ProgressBar1")->maximum(), 100);
    EXPECT_EQ(Text("L_Progress"), "0%");
    w.ShowStatus("Copying files");
    w.ShowProgress(150, 200);
    w.ShowOutput("copied a.txt");
    EXPECT_TRUE(Button("BB_Cancel")->isVisible());
    EXPECT_EQ(form->height(), designedHeight);  // the output shows when the run ends
    vcl::testing::Screenshot(*form, "fw6-IExecuteDialog-running");
  };
  Active(*form, [&] {
    form->FireTimer();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Button("BB_Cancel")->isVisible());
    EXPECT_TRUE(Button("BB_Ok")->isVisible());
    EXPECT_GT(form->height(), designedHeight);
    EXPECT_EQ(Text("L_Status"), "Copying files");
    EXPECT_EQ(Text("L_Progress"), "75%");
    vcl::testing::Screenshot(*form, "fw6-IExecuteDialog-done");
    Button("BB_Ok")->click();
  });
  EXPECT_EQ(dialog->Execute(work.get()), esDone);
  EXPECT_EQ(dialog->GetOutput()->Text(), "copied a.txt\r\n");
}

// The caller may free its component before the dialog.
TEST_F(ExecuteTest, TheFormLetsGoOfTheComponentWhenItsShowingEnds) {
  Active(*form, [&] { form->FireTimer(); });
  EXPECT_EQ(dialog->Execute(work.get()), esDone);
  EXPECT_EQ(form->Executable(), nullptr);
  work.reset();
  dialog = {};
}

// Cancel is clicked during step 3; the increment still runs to 4, then IsAborted ends the loop, so
// steps is 4 and the status is esAborted.
TEST_F(ExecuteTest, CancelDuringARunStopsItKeepsTheFormAndCloseWhenDoneClosesWithOutput) {
  int steps = 0;
  work->work = [&](CWork& w) {
    for (; steps < 100 && !w.IsAborted(); ++steps) {
      w.ShowProgress(steps, 100);
      if (steps == 3) Button("BB_Cancel")->click();
    }
  };
  Active(*form, [&] {
    form->FireTimer();
    EXPECT_TRUE(form->isVisible());
    form->close();
  });
  EXPECT_EQ(dialog->Execute(work.get()), esAborted);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(dialog->GetOutput()->Text(), "Terminated by user\r\n");

  // With close-when-done the form closes even though the run produced output.
  dialog->SetOptions(vcl::eoRunOnShow | vcl::eoCloseWhenDone);
  work->work = [](CWork& w) { w.ShowOutput("done"); };
  Active(*form, [&] { form->FireTimer(); });
  EXPECT_EQ(dialog->Execute(work.get()), esDone);
  EXPECT_FALSE(form->isVisible());
}

// An exception closes the form only when no output was written; either way its message reaches the
// error box, so two messages are recorded in all.
TEST_F(ExecuteTest, AnExceptionClosesOnlyWithoutOutputAndReachesTheErrorBox) {
  vcl::testing::ShownErrors errors;
  work->work = [](CWork&) { throw CExecuteException("disk full"); };
  Active(*form, [&] { form->FireTimer(); });
  dialog->Execute(work.get());
  EXPECT_EQ(errors.messages, std::vector<std::string>{"disk full"});

  work->work = [](CWork& w) {
    w.ShowOutput("a line");
    throw CExecuteException("disk full");
  };
  Active(*form, [&] {
    form->FireTimer();
    EXPECT_TRUE(form->isVisible());
    form->close();
  });
  dialog->Execute(work.get());
  EXPECT_EQ(errors.messages.size(), 2u);
}

TEST_F(ExecuteTest, SaveWritesCaptionDateTimeAndPrintIsNotOfferedWithoutATextPrintDialog) {
  CAcceptingSave::Folder() = root.Path();
  CObjectManager::RegisterInterface(ISaveFileDialog::IID, ClassRef<CAcceptingSave>());
  dialog->SetCaption("Update 1/2");
  // The slash in the caption becomes an underscore, followed by two alphanumeric parts.
  EXPECT_TRUE(std::regex_match(form->DefaultOutputFileName(), std::regex("Update 1_2_[A-Za-z0-9]+_[A-Za-z0-9]+")))
      << form->DefaultOutputFileName();

  work->work = [](CWork& w) { w.ShowOutput("line 1"); };
  vcl::testing::ShownErrors errors;
  bool printOffered = true;
  Active(*form, [&] {
    form->FireTimer();
    Button("BB_SaveOutput")->click();
    printOffered = Button("BB_PrintOutput")->isVisible();
    Button("BB_Ok")->click();
  });
  dialog->Execute(work.get());
  std::vector<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(root.Path()))
    if (entry.path().filename().string().rfind("Update 1_2_", 0) == 0) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(testing_support::ReadFile(saved[0]), "line 1\r\n");
  // Print stays hidden because no text print dialog is registered, while PrintOutput called
  // directly still throws.
  EXPECT_FALSE(printOffered);
  EXPECT_TRUE(errors.messages.empty());
  // The facade itself still fails as it always did.
  EXPECT_THROW(form->PrintOutput(), CInterfaceNotSupportedException);
}

}  // namespace
