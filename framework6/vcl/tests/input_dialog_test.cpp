/*
 * Drives the input dialog through its form with gtest. Each test sets the dialog up through
 * IInputDialog, hands Active the actions to perform on the shown form, then calls Execute and
 * checks its answer and the values read back. The fixture registers a recording box for
 * IMessageBox before creating the dialog, so the dialog's error boxes are collected and read back
 * through Shown(). A number edit's own refusals come through platform QMessageBoxes, which a
 * polling helper answers. Field checks that throw are caught as CInputException and compared by
 * message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "framework6/rtl/exceptions.h"
#include "framework6/vcl/input_dialog.h"
#include "fw6_vcl_test_support.h"
#include "vcl/controls.h"
#include "vcl/testing/screenshot.h"
#include "vcl/text.h"

namespace {

using namespace fw6;
using fw6_testing::Active;

// The recording box must be registered before Create, so that the dialog resolves IMessageBox to
// it; form points into the dialog and is only valid while dialog holds it.
struct InputTest : fw6_testing::RegisteredTest {
  IPtr<IInputDialog> dialog;
  TInputForm* form = nullptr;
  void SetUp() override {
    RegisteredTest::SetUp();
    CObjectManager::RegisterInterface(IMessageBox::IID, ClassRef<fw6_testing::CRecordingBox>());
    dialog = Create<IInputDialog>();
    // The dynamic_cast assumes Create returned a CInputDialog.
    form = &dynamic_cast<CInputDialog*>(dialog.Get())->Form();
  }
  void TearDown() override {
    // Drops the dialog, and with it what form points at, before the base fixture tears down.
    dialog.Reset();
    RegisteredTest::TearDown();
  }
  // Looks BB_Ok up by object name on each call; findChild gives null if no such button exists.
  void ClickOk() { form->findChild<vcl::TButton*>("BB_Ok")->click(); }
  // The platform's own boxes (the number edit's) that the click raises: their texts, answered.
  std::vector<std::string> ClickOkAnsweringTheEditsBoxes() {
    std::vector<std::string> texts;
    bool clicking = true;
    // answer queues itself again through Later while clicking is true. Each modal QMessageBox the
    // click opens is therefore found, its text recorded, and accepted. It captures itself by
    // reference, so it must not outlive this call.
    std::function<void()> answer = [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(vcl::FromQt(box->text()));
        box->accept();
      }
      if (clicking) fw6_testing::Later(answer);
    };
    fw6_testing::Later(answer);
    ClickOk();
    // Clearing the flag before processEvents lets the last queued answer run once without queuing
    // another, which ends the chain.
    clicking = false;
    QApplication::processEvents();
    return texts;
  }
};

TEST_F(InputTest, ADayOutOfItsMonthGoesToTheErrorBoxWithTheFocusOnTheMaskedEdit) {
  dialog->SetInputType(2);
  auto edit = QueryAs<IMaskInputEdit>(dialog->GetInputEdit(0));
  edit->SetMaskKind(1);  // the default settings put the month first
  dialog->SetPrompt(0, "Delivery date");
  Active(*form, [&] {
    // Read month first, "023007" is 02/30/07; February 2007 has 28 days, so OK fails on the day.
    dialog->SetValue(0, "023007");
    ClickOk();
    EXPECT_TRUE(form->isVisible());
    // After the failed check, focus is left on the field's control for correction.
    EXPECT_EQ(form->focusWidget(), form->Handler(0)->Control());
    EXPECT_EQ(Shown(), std::vector<std::string>{"'Day' is out of range [1..28]"});
    // "022908" is 02/29/08, a leap-year day, so the second OK passes and closes the form.
    dialog->SetValue(0, "022908");
    vcl::testing::Screenshot(*form, "fw6-IInputDialog-date");
    ClickOk();
  });
  EXPECT_TRUE(dialog->Execute());
  // Still one box: the successful OK raised none.
  EXPECT_EQ(Shown().size(), 1u);
  // The value reads back in the mask's slashed form.
  EXPECT_EQ(dialog->GetValue(0), "02/29/08");
}

TEST_F(InputTest, ARefusedNumberKeepsTheFormOpenWithOnlyTheEditsOwnMessage) {
  dialog->SetInputType(1);
  auto number = QueryAs<INumberInputEdit>(dialog->GetInputEdit(0));
  number->SetMaxValue(10);
  number->SetMinValue(1);
  number->SetCheckRange(TCheckRange::chkMinMax);
  // The hint is built from min and max with a leading space.
  EXPECT_EQ(number->GetRangeHint(), " [1..10]");
  Active(*form, [&] {
    dialog->SetValue(0, "50");
    // The edit's own range check raises exactly one platform box; the dialog's recording box gets
    // nothing.
    EXPECT_EQ(ClickOkAnsweringTheEditsBoxes().size(), 1u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Shown().empty());
    dialog->SetValue(0, "7");
    ClickOk();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_DOUBLE_EQ(number->GetValue(), 7);
}

TEST_F(InputTest, WithoutButtonsEnterValidatesAndCloses) {
  // Options 0 hides the button panel, so the form is exactly as tall as the field control.
  dialog->SetOptions(0);
  QWidget* control = form->Handler(0)->Control();
  EXPECT_EQ(form->height(), control->height());
  Active(*form, [&] {
    EXPECT_FALSE(form->findChild<QWidget*>("P_Buttons")->isVisible());
    // The spaces around the typed text are trimmed, as the expected "typed" shows.
    QTest::keyClicks(control, " typed ");
    QTest::keyClick(control, Qt::Key_Return);
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetValue(0), "typed");
}

TEST_F(InputTest, MeasurementsFieldsAndTypesWithTheirErrors) {
  dialog->SetInputType(3);
  auto metric = QueryAs<IMetricInputEdit>(dialog->GetInputEdit(0));
  metric->SetMeasurement(msMillimeters);
  metric->SetCheckRange(TCheckRange::chkMin);
  metric->SetMinValue(100);
  // Each case runs the handler's Validate directly; a null error means Validate must not throw.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {{"5 mm", nullptr},
               {"abc", "Invalid value: 'abc'"},
               {"0.5 mm", "'Value' must be greater than or equal '1 mm'"},
               {"99999999999 mm", "Value is out of range [1 mm..2.15E7 mm]"}};
  for (const auto& c : cases) {
    dialog->SetValue(0, c.text);
    try {
      form->Handler(0)->Validate();
      EXPECT_EQ(c.error, nullptr) << c.text;
    } catch (const CInputException& e) {
      EXPECT_EQ(e.Message(), c.error ? c.error : "") << c.text;
    }
  }
  // 2.5 mm reads back as 250, so values are hundredths of a millimetre; the same scale shows the
  // minimum 100 as '1 mm' in the messages above.
  dialog->SetValue(0, "2.5 mm");
  EXPECT_EQ(metric->GetValue(), 250);

  // A new field set drops the old edits: a kept reference does nothing more.
  dialog->SetCount(3);
  EXPECT_EQ(metric->GetRangeHint(), "");
  EXPECT_EQ(dialog->GetCount(), 3);
  // Three fields give 3 * 48 + 16 = 160.
  EXPECT_EQ(form->height(), 3 * 48 + 16);
  EXPECT_NE(dynamic_cast<CMetricInputHandler*>(form->Handler(2)), nullptr);
  // Edit indexes run from 0 to GetCount() - 1, so 3 throws.
  EXPECT_THROW(dialog->GetInputEdit(3), CInputException);
  try {
    // An unsupported type throws from CreateEdits and leaves the input type at 3.
    dialog->SetInputType(4);
    ADD_FAILURE();
  } catch (const CInputException& e) {
    EXPECT_EQ(e.Message(), "CreateEdits(): Unsupported input type!");
  }
  EXPECT_EQ(dialog->GetInputType(), 3);
}

}  // namespace
