// The dialogs facade runs a component in the registered progress dialog; on
// the offscreen platform with nobody at it the dialog runs and closes itself.
#include <gtest/gtest.h>

#include "framework6/rtl/string_list.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/execute_dialogs.h"
#include "fw6_vcl_test_support.h"
#include "vcl/message_box.h"

using namespace fw6;
using fw6_testing::Active;
using fw6_testing::FormsTest;

namespace {

class CReport : public CExecutableComponent {
 public:
  explicit CReport(TComponent* owner) : CExecutableComponent(owner) {}
  std::string caption;

 protected:
  void DoExecute() override {
    auto* form = dynamic_cast<vcl::TForm*>(QApplication::activeModalWidget());
    caption = form ? form->Caption() : "";
    ShowStatus("Checking");
    ShowOutput("checked");
  }
};

// Runs step once the facade's execute form is the modal form on top.
void OnExecuteForm(std::function<void(CCustomExecuteForm&)> step) {
  fw6_testing::WhenModal<CCustomExecuteForm>(std::move(step));
}

struct DialogsExecuteTest : FormsTest {
  TOwned<CReport> work{New<CReport>(nullptr)};
  void SetUp() override {
    FormsTest::SetUp();
    CObjectManager::RegisterInterface(IExecuteDialog::IID, ClassRef<CExecuteDialog>());
    CDialogs::SetTitle("Updater");
  }
  void TearDown() override {
    vcl::SetAttended(true);
    CDialogs::SetTitle("");
    work.reset();
    FormsTest::TearDown();
  }
};

TEST_F(DialogsExecuteTest, RunsOnShowCaptionedAndHandsBackTheOutput) {
  TOwned<CStringList> output(New<CStringList>());
  // The run leaves output, so the form stays open for OK.
  OnExecuteForm([](CCustomExecuteForm& form) {
    form.FireTimer();
    form.findChild<vcl::TButton*>("BB_Ok")->click();
  });
  EXPECT_EQ(CDialogs::Execute(work.get(), "", output.get()), esDone);
  EXPECT_EQ(work->caption, "Updater");
  EXPECT_EQ(output->Text(), "checked\r\n");
}

TEST_F(DialogsExecuteTest, UnattendedTheDialogRunsTheComponentAndClosesItself) {
  vcl::SetAttended(false);
  EXPECT_EQ(CDialogs::Execute(work.get(), "Update Sparlo"), esDone);
  EXPECT_EQ(work->caption, "Update Sparlo");
}

}  // namespace
