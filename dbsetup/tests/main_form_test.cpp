// The "/verbose" window of PelnorDBSetup.
#include <gtest/gtest.h>

#include <QApplication>

#include "pelnor_db_setup_main_form.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

namespace {

using dbsetup::TPelnorDBSetupMainForm;

TEST(PelnorDBSetupMainForm, ShowsTheFirstLineAtOnceAndTheSecondByTimer) {
  TPelnorDBSetupMainForm form;
  EXPECT_EQ(form.Caption(), "Sparlo Database Setup");
  EXPECT_EQ(form.size(), QSize(453, 266));
  EXPECT_EQ(form.Memo1->geometry(), form.rect());
  EXPECT_TRUE(form.Memo1->isReadOnly());

  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Setup a new database in the first time use, or");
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
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Setup a new database in the first time use, or");
}

TEST(PelnorDBSetupMainForm, AnErrorEndsTheWindowWithoutABoxAndTheHandlerIsRestoredAfterwards) {
  vcl::testing::ShownErrors shown;
  {
    TPelnorDBSetupMainForm form;
    vcl::ShowException("broken", "Exception");
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);
    EXPECT_TRUE(shown.messages.empty());
  }
  vcl::ShowException("later", "Exception");
  EXPECT_EQ(shown.messages, std::vector<std::string>{"later"});
}

}  // namespace
