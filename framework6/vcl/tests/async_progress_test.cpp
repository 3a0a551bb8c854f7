/*
 * One test drives CAsyncProgressBox end to end. It checks that the first Progress shows it as the
 * modal window and how positions map to the bar and its percentage. It also checks that cancelling
 * makes Progress answer false, that Close acts once, that the box opens again, and that
 * destruction closes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>

#include "framework6/vcl/async_progress.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;
using fw6_testing::FormsTest;

namespace {

TEST_F(FormsTest, AsyncProgressBlocksTheOtherWindowsUntilClosedAndAnswersFalseAfterCancel) {
  // A visible main window lets the test check that it is enabled again after Close.
  QWidget main;
  main.show();
  auto* impl = New<CAsyncProgressBox>(nullptr);
  IPtr<IAsyncProgressBox> box = QueryAs<IAsyncProgressBox>(static_cast<IInterface*>(static_cast<IDialog*>(impl)));
  auto& form = impl->Form();
  auto& body = form.Body();
  box->SetStatus("Copying");
  box->SetMin(10);
  box->SetMax(10);  // Min = Max: the bar never moves
  EXPECT_TRUE(box->Progress(10));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), &form);
  EXPECT_EQ(body.Bar().value(), 0);
  EXPECT_EQ(body.ProgressText(), "");
  EXPECT_EQ(box->GetPosition(), 10);

  // With Min 10 and Max 210, position 110 maps to (110 - 10) / (210 - 10) = 50%.
  box->SetMax(210);
  EXPECT_TRUE(box->Progress(110));
  EXPECT_EQ(body.Bar().value(), 50);
  EXPECT_EQ(body.ProgressText(), "50%");
  vcl::testing::Screenshot(form, "fw6-IAsyncProgressBox-Driven");
  EXPECT_TRUE(box->Progress(5));  // below Min: remembered, not shown
  EXPECT_EQ(body.Bar().value(), 50);

  body.CancelButton().click();
  EXPECT_TRUE(form.isVisible());  // stays until Close
  EXPECT_TRUE(box->GetCancelled());
  // After Cancel, every Progress call answers false until the flag is cleared.
  EXPECT_FALSE(box->Progress(120));
  box->Close();
  box->Close();  // once only
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(main.isEnabled());

  // Clearing the flag lets the next Progress show the box again as the modal window.
  box->SetCancelled(false);
  EXPECT_TRUE(box->Progress(130));
  EXPECT_EQ(QApplication::activeModalWidget(), &form);
  box.Reset();  // destruction closes
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
