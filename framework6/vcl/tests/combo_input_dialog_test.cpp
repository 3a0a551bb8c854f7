/*
 * Tests the combo input dialog. They cover the default prompts, list-only values, the second value
 * row that changes the form height by 48 pixels, accepting with OK and cancelling with Escape.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "framework6/vcl/combo_input_dialog.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;
using fw6_testing::Active;
using fw6_testing::FormsTest;

namespace {

TEST_F(FormsTest, ComboInputAcceptsTheChosenItemAndTheSecondValue) {
  auto* impl = New<CComboInputDialog>(nullptr);
  IPtr<IComboInputDialog> dialog = QueryAs<IComboInputDialog>(static_cast<IInterface*>(static_cast<IDialog*>(impl)));
  TComboInputForm& form = impl->Form();
  EXPECT_EQ(dialog->GetPrompt(), "Enter a value");
  EXPECT_FALSE(dialog->GetSecondVisible());  // hidden after construction
  for (const char* item : {"Letter", "Legal", "A4"}) dialog->GetItems()->Add(item);
  dialog->SetListOnly(true);
  // Under SetListOnly, a value that is not among the items leaves nothing selected, so GetValue is
  // empty.
  dialog->SetValue("B5");  // not an item: no selection
  EXPECT_EQ(dialog->GetValue(), "");

  const int height = form.height();
  dialog->SetSecondVisible(true);
  EXPECT_EQ(form.height(), height + 48);
  EXPECT_EQ(dialog->GetPrompt2(), "Enter another value");
  dialog->SetValue("Legal");
  Active(form, [&] {
    form.findChild<QLineEdit*>("E_Value2")->setText("2 copies");
    vcl::testing::Screenshot(form, "fw6-IComboInputDialog-Driven");
    form.findChild<QAbstractButton*>("BB_Ok")->click();
  });
  // OK inside the active form makes Execute answer true and keeps both values.
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetValue(), "Legal");
  EXPECT_EQ(dialog->GetValue2(), "2 copies");

  // Escape cancels, so Execute answers false.
  Active(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_FALSE(dialog->Execute());
  dialog->SetSecondVisible(false);
  EXPECT_EQ(form.height(), height);
}

}  // namespace
