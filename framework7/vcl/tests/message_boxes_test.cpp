/*
 * Checks the asynchronous message and progress boxes and the typing confirmation box. Show and
 * Update on the asynchronous boxes return at once. Their first call makes the form the active
 * modal widget and disables the other top-level windows, which TaskWindows records, and Close or
 * destroying the box undoes both. The typing confirmation is driven with Active and AnswerMessage
 * steps that run inside Execute.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "framework7/vcl/async_message_box.h"
#include "framework7/vcl/typing_confirm.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {


struct MessageBoxes : test::Registered {};

TEST_F(MessageBoxes, AsyncBoxShutsOtherWindowsOutUntilClose) {
  // A visible top-level window for the box to disable.
  QWidget main;
  main.show();
  auto box = Create<IAsyncMessageBox>();
  auto& impl = dynamic_cast<CASyncMessageBox*>(box.Get())->Box();
  box->Show("Working...");
  EXPECT_TRUE(impl.Form().isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), &impl.Form());
  // The ASSERT stops the test before indexing unless the list holds exactly one entry.
  ASSERT_EQ(impl.TaskWindows().Disabled().size(), 1u);
  EXPECT_EQ(impl.TaskWindows().Disabled()[0], &main);
  vcl::testing::Screenshot(impl.Form(), "IAsyncMessageBox_Driven");
  box->Show("Almost done");  // only the text changes
  EXPECT_EQ(impl.Form().Text(), "Almost done");
  EXPECT_EQ(impl.TaskWindows().Disabled().size(), 1u);
  box->Close();
  EXPECT_FALSE(impl.Form().isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(impl.TaskWindows().Disabled().empty());
  // No caption was set, so the box reports the shared default caption.
  EXPECT_EQ(box->GetCaption(), CDialogBox::GetDefaultCaption());

  box->Show("Again");  // a new first Show after Close
  EXPECT_EQ(QApplication::activeModalWidget(), &impl.Form());
  box.Reset();  // destruction closes
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MessageBoxes, TypingConfirmTakesTheWordInAnyCaseAndWarnsOtherwise) {
  auto box = Create<ITypingConfirmBox>();
  TTypingConfirmForm& form = dynamic_cast<CTypingConfirmBox*>(box.Get())->Form();
  auto* ok = form.findChild<QPushButton*>("btnOK");
  std::string warning;
  test::Active(form, [&] {
    // The prompt names the word passed to Execute below, since this step runs inside that Execute.
    EXPECT_EQ(vcl::FromQt(form.findChild<QLabel*>("lblConfirm")->text()), "&Type \"DELETE\" to confirm");
    // Any word other than the one asked for draws the warning instead of closing the form.
    form.Edit().setText("remove");
    test::AnswerMessage([&](std::string text) {
      warning = text;
      test::Active(form, [&] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ModalResult(), mrNone);
        vcl::testing::Screenshot(form, "ITypingConfirmBox_Driven");
        // The lower-case word is accepted for "DELETE".
        form.Edit().setText("delete");
        ok->click();
      });
    });
    ok->click();
  });
  EXPECT_TRUE(box->Execute("All records will be removed.", "DELETE"));
  EXPECT_EQ(warning, "Please type 'DELETE' or click Cancel.");

  // Escape cancels, so Execute returns false.
  test::Active(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_FALSE(box->Execute("Again?", "yes"));
}

}  // namespace
}  // namespace fw7

#include <QProgressBar>

#include "framework7/vcl/async_progress.h"

namespace fw7 {
namespace {

TEST_F(MessageBoxes, AsyncProgressShowsPercentsAndCancelHoldsUntilWrittenFalse) {
  QWidget main;
  main.show();
  auto box = Create<IAsyncProgressBox>();
  auto* impl = dynamic_cast<CAsyncProgressBox*>(box.Get());
  TAsyncProgressForm& form = impl->Form();
  box->SetStatus("Copying");
  EXPECT_TRUE(box->Update(5));  // Min 0, Max 0: the bar stays
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), &form);
  EXPECT_EQ(impl->TaskWindows().Disabled().size(), 1u);
  EXPECT_EQ(form.Bar().value(), 0);
  EXPECT_EQ(form.ProgressText(), "");
  // With Min 10 and Max 20, position 15 is (15 - 10) / (20 - 10) = 50 percent, shown both on the
  // bar and as text.
  box->SetMin(10);
  box->SetMax(20);
  EXPECT_TRUE(box->Update(15));
  EXPECT_EQ(form.Bar().value(), 50);
  EXPECT_EQ(form.ProgressText(), "50%");
  vcl::testing::Screenshot(form, "IAsyncProgressBox_Driven");

  EXPECT_FALSE(box->GetCancelDisabled());
  // Cancel only marks the box as canceled, and Update reports that by returning false.
  form.CancelButton().click();
  EXPECT_TRUE(form.isVisible());  // stays until Close
  EXPECT_FALSE(box->Update(16));
  box->Close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(box->Update(17));  // a new first Update still reports the cancel
  // Only writing false clears the cancel, so Update returns true again.
  box->SetCanceled(false);
  EXPECT_TRUE(box->Update(18));
  box->SetCancelDisabled(true);
  EXPECT_TRUE(box->GetCancelDisabled());
  box.Reset();  // destruction closes
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace fw7
