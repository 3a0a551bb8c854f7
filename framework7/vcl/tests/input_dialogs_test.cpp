/*
 * Drives the input dialogs through their interfaces, and reaches the Qt forms behind them by
 * casting to the implementation classes. A step given to Active runs inside the form's next modal
 * loop, and AnswerMessage answers the next message box and may schedule a further step. The nested
 * lambdas therefore follow the order in which the dialog shows its form and its warnings. The
 * tests check validation messages, field layout, index bounds and the combo dialog's optional
 * second value.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "dialog_test_support.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/vcl/input_dialogs.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {

using test::Active;

struct Input : test::Registered {};

// Searches all descendants of the form for a button with this object name, and yields null when
// none matches.
vcl::TButton* ButtonNamed(QWidget& form, const char* name) { return form.findChild<vcl::TButton*>(name); }

TEST_F(Input, AMaskedDateOutOfItsMonthIsRefusedWithTheFocusOnTheField) {
  auto dialog = Create<IInputDialog>();
  dialog->SetInputType(2);
  auto edit = QueryAs<IMaskInputEdit>(dialog->GetInputEdit(0));
  edit->SetMaskKind(1);  // the default settings put the month first
  TInputForm& form = dynamic_cast<CInputDialog*>(dialog.Get())->Form();
  std::vector<std::string> messages;
  // Sets the text, arranges for the refusal message to be recorded and for then to run in the
  // form's next modal loop, and clicks OK.
  auto tryDate = [&](const char* date, std::function<void()> then) {
    dialog->SetValue(0, date);
    // then is captured by copy, so the answer does not refer to tryDate's parameter.
    test::AnswerMessage([&, then](std::string text) {
      messages.push_back(text);
      Active(form, then);
    });
    ButtonNamed(form, "btnOK")->click();
  };
  Active(form, [&] {
    // Day 30 of month 02 is refused with the range [1..28] for year 07 and [1..29] for year 08, a
    // leap year, and the focus returns to the field; the accepted 022908 reads back formatted as
    // 02/29/08.
    tryDate("023007", [&] {
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(form.focusWidget(), form.Handler(0)->Control());
      tryDate("023008", [&] {
        dialog->SetValue(0, "022908");
        vcl::testing::Screenshot(form, "IInputDialog_Driven");
        ButtonNamed(form, "btnOK")->click();
      });
    });
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(messages, (std::vector<std::string>{"'Day' is out of range [1..28]", "'Day' is out of range [1..29]"}));
  EXPECT_EQ(dialog->GetValue(0), "02/29/08");
}

TEST_F(Input, OneFieldWithoutPromptAndButtonsShowsOnlyTheControlAndEnterAccepts) {
  auto dialog = Create<IInputDialog>();
  // With these options the form is exactly as tall as the control, and the control sits at its
  // origin.
  dialog->SetOptions(0);
  TInputForm& form = dynamic_cast<CInputDialog*>(dialog.Get())->Form();
  QWidget* control = form.Handler(0)->Control();
  EXPECT_EQ(form.height(), control->height());
  EXPECT_EQ(control->pos(), QPoint(0, 0));
  Active(form, [&] {
    EXPECT_FALSE(form.View().Label(0)->isVisible());
    EXPECT_FALSE(ButtonNamed(form, "btnOK")->isVisible());
    // The surrounding spaces are trimmed when the value is read, and Return accepts even without
    // an OK button.
    QTest::keyClicks(control, "  typed ");
    QTest::keyClick(control, Qt::Key_Return);
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetValue(0), "typed");
}

TEST_F(Input, FieldsLieFortyEightPixelsApartAndOutOfRangeIndexesDoNothing) {
  auto dialog = Create<IInputDialog>();
  dialog->SetCount(3);
  dialog->SetPrompt(2, "Third");
  TInputForm& form = dynamic_cast<CInputDialog*>(dialog.Get())->Form();
  for (int i = 0; i < 3; ++i) {
    // Each field takes a 48-pixel row, with its label at i * 48 + 8 and its control 4 pixels under
    // the label's bottom edge; for i = 2 the label is at y 104.
    EXPECT_EQ(form.View().Label(i)->y(), i * 48 + 8);
    EXPECT_EQ(form.Handler(i)->Control()->y(), form.View().Label(i)->geometry().bottom() + 1 + 4);
  }
  // Three rows of 48 plus 16 give a form height of 160.
  EXPECT_EQ(form.height(), 3 * 48 + 16);
  EXPECT_EQ(dialog->GetPrompt(2), "Third");
  // Index 3 is past the last of three fields, so the set is dropped and the get returns empty, as
  // it does for index -1.
  dialog->SetValue(3, "x");
  EXPECT_EQ(dialog->GetValue(3), "");
  EXPECT_EQ(dialog->GetPrompt(-1), "");
  // A count of zero is raised to one field.
  dialog->SetCount(0);
  EXPECT_EQ(dialog->GetCount(), 1);
  // An input type past the known ones throws CInputException.
  EXPECT_THROW(dialog->SetInputType(4), CInputException);
}

TEST_F(Input, RangeHintsAndMeasurementChecks) {
  auto dialog = Create<IInputDialog>();
  dialog->SetInputType(1);
  auto number = QueryAs<INumberInputEdit>(dialog->GetInputEdit(0));
  number->SetMaxValue(10);
  number->SetMinValue(1);
  number->SetCheckRange(TCheckRange::chkMinMax);
  // With a min-max check, both bounds appear in the hint.
  EXPECT_EQ(number->GetRangeHint(), " [1..10]");
  // With the minimum at this extreme, the hint shows only the upper bound.
  number->SetMinValue(-2147483647);
  EXPECT_EQ(number->GetRangeHint(), " (<= 10)");

  // Changing the input type replaces the field, so the earlier number handle no longer reports a
  // hint.
  dialog->SetInputType(3);
  EXPECT_EQ(number->GetRangeHint(), "");  // the old field is gone
  auto metric = QueryAs<IMetricInputEdit>(dialog->GetInputEdit(0));
  metric->SetMeasurement(int(TMeasurement::msMillimeter));
  metric->SetCheckRange(TCheckRange::chkMin);
  metric->SetMinValue(100);
  CInputHandler* field = dynamic_cast<CInputDialog*>(dialog.Get())->Form().Handler(0);
  const struct {
    const char* text;
    const char* error;
  } cases[] = {{"5 mm", nullptr},
               {"abc", "Invalid value: 'abc'"},
               {"0.5 mm", "'Value' must be greater than or equal '1 mm'"},
               {"99999999999 mm", "Value is out of range [1 mm..2.15E7 mm]"}};
  // Each case sets the text and validates it; a null error means Validate must not throw, and
  // otherwise the exception's message must match exactly.
  for (const auto& c : cases) {
    dialog->SetValue(0, c.text);
    try {
      field->Validate();
      EXPECT_EQ(c.error, nullptr) << c.text;
    } catch (const CInputException& e) {
      // An unexpected throw on a case with no error is compared with an empty message instead of
      // with null.
      EXPECT_EQ(e.Message(), c.error ? c.error : "") << c.text;
    }
  }
}

TEST_F(Input, ComboInputListOnlyAndTheSecondValue) {
  auto dialog = Create<IComboInputDialog>();
  for (const char* item : {"Letter", "Legal", "A4"}) dialog->GetItems()->Add(item);
  dialog->SetListOnly(true);
  // With list only, a value that is not among the items is refused: the value stays empty and no
  // item is current.
  dialog->SetValue("B5");
  EXPECT_EQ(dialog->GetValue(), "");
  TComboInputForm& form = dynamic_cast<CComboInputDialog*>(dialog.Get())->Form();
  EXPECT_EQ(form.View().Combo().currentIndex(), -1);
  const int height = form.height();
  // Showing the second value adds one 48-pixel row to the form, and hiding it again removes that
  // row.
  dialog->SetSecondVisible(true);
  EXPECT_EQ(form.height(), height + 48);
  dialog->SetValue("Legal");
  Active(form, [&] {
    // The second value lies under the first, above OK and Cancel, and inside the form.
    auto* value2 = form.findChild<QLineEdit*>("edtValue2");
    // The edit's top-left corner is mapped into form coordinates so it can be compared with the
    // buttons and the combo.
    const QRect second(value2->mapTo(&form, QPoint(0, 0)), value2->size());
    for (const char* name : {"btnOK", "btnCancel"}) EXPECT_GT(ButtonNamed(form, name)->y(), second.bottom()) << name;
    EXPECT_GT(second.top(), form.findChild<QComboBox*>("cbxValues")->geometry().bottom());
    EXPECT_LE(ButtonNamed(form, "btnOK")->geometry().bottom(), form.height());
    value2->setText("2 copies");
    vcl::testing::Screenshot(form, "IComboInputDialog_Driven");
    ButtonNamed(form, "btnOK")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetValue(), "Legal");
  EXPECT_EQ(dialog->GetValue2(), "2 copies");
  dialog->SetSecondVisible(false);
  EXPECT_EQ(form.height(), height);
}

}  // namespace
}  // namespace fw7
