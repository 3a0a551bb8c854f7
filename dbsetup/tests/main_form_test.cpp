// The "/verbose" window of PelnorDBSetup.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "pelnor_db_setup_main_form.h"
#include "testing/machine_root_fixture.h"
#include "vcl/application.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

namespace {

using dbsetup::TPelnorDBSetupMainForm;

// Checks the fixed layout, then drives the second line by firing the timer directly instead of
// waiting kSecondLineDelayMs.
TEST(PelnorDBSetupMainForm, ShowsTheFirstLineAtOnceAndTheSecondByTimer) {
  TPelnorDBSetupMainForm form;
  EXPECT_EQ(form.Caption(), "Sparlo Database Setup");
  EXPECT_EQ(form.size(), QSize(453, 266));
  EXPECT_EQ(form.Memo1->geometry(), form.rect());
  EXPECT_TRUE(form.Memo1->isReadOnly());

  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Setup a new database in the first time use, or");
  // FireTimer runs the timer's handler, which stops the timer before adding the line, so the timer
  // is inactive afterwards.
  ASSERT_TRUE(form.TimerActive());
  EXPECT_TRUE(form.FireTimer());
  EXPECT_FALSE(form.TimerActive());
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(),
            "Setup a new database in the first time use, or\nUpdate the existing database to a newer version.");
  vcl::testing::Screenshot(form, "pelnor_db_setup_verbose");

  // Shown again, the window starts over instead of adding lines.
  form.hide();
  form.show();
  QApplication::processEvents();
  // Showing the window again runs WriteLines again, and WriteLines clears the memo first.
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Setup a new database in the first time use, or");
}

TEST(PelnorDBSetupMainForm, AnErrorEndsTheWindowWithoutABoxAndTheHandlerIsRestoredAfterwards) {
  // ShownErrors records each message that reaches an error box.
  vcl::testing::ShownErrors shown;
  {
    TPelnorDBSetupMainForm form;
    // While the form lives, its handler takes the error: nothing is shown and the modal result
    // becomes cancel.
    vcl::ShowException("broken", "Exception");
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);
    EXPECT_TRUE(shown.messages.empty());
  }
  // The form's destructor put the saved handler back, so this message reaches the box.
  vcl::ShowException("later", "Exception");
  EXPECT_EQ(shown.messages, std::vector<std::string>{"later"});
}

// The window lets the session end and ends the program with it, even when
// the session goes on; once the window is gone, so is its hook.
TEST(PelnorDBSetupMainForm, TheSessionMayEndAndItsEndEndsTheProgram) {
  testing_support::TempMachineRoot root;
  {
    vcl::TApplication application;
    auto form = std::make_unique<TPelnorDBSetupMainForm>();
    // The hook answers the end-session query with 1, which allows the session to end.
    EXPECT_TRUE(application.QueryEndSession());
    form.reset();
    // The form's destructor removed its hook, so this end of session leaves the application
    // running.
    application.EndSession(false);
    EXPECT_FALSE(application.Terminated());
  }
  vcl::TApplication application;
  TPelnorDBSetupMainForm form;
  // The hook terminates on any end-session message, even one whose flag says the session goes on.
  application.EndSession(false);
  EXPECT_TRUE(application.Terminated());
  // Once the application is terminated, ShowModal returns cancel without waiting for the user.
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
}

}  // namespace
