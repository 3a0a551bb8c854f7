/*
 * Tests the shared input controls: the spin button's auto-repeat and keyboard handling, the number
 * edit's range checks, formatting and sizing, the mask edit and its handler, the calculator form
 * alone and over a modal dialog, and the folder browser's root table, flags and validation.
 * LoggedBoxes runs message boxes unattended inside a temporary machine root, so a test can read
 * what they said from the log. ShownErrors collects the errors that guarded handlers show. Many
 * tests show real windows and make them active, because focus and key delivery depend on that.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "delphi/format_settings.h"
#include "testing/machine_root_fixture.h"
#include "vcl/calculator_form.h"
#include "vcl/folder_browser.h"
#include "vcl/guard.h"
#include "vcl/mask_edit.h"
#include "vcl/message_box.h"
#include "vcl/number_edit.h"
#include "vcl/spin_button.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"
#include "vcl/text.h"

namespace {

using namespace vcl;

// Boxes are logged and answered unattended; the test reads what they said.
struct LoggedBoxes {
  // The temporary root holds msgbox/boxes.log, and as a member it exists before the constructor
  // body turns attended mode off.
  testing_support::TempMachineRoot root;
  LoggedBoxes() { SetAttended(false); }
  // Attended mode is restored so later tests show boxes normally again.
  ~LoggedBoxes() { SetAttended(true); }
  // Reads the whole log each time; tests search it with find, since earlier boxes may come before
  // the one checked.
  std::string Log() const {
    std::ifstream in(root / "msgbox/boxes.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

using vcl::testing::ShownErrors;

TEST(SpinButton, RepeatsAfter400ThenEvery100AndClicksOnRelease) {
  QWidget host;
  CSpinButton spin(&host);
  int ups = 0, downs = 0;
  spin.OnUpClick = [&](CSpinButton*) { ++ups; };
  spin.OnDownClick = [&](CSpinButton*) { ++downs; };
  host.show();
  CTimerSpeedButton* up = spin.UpButton();
  QTest::mousePress(up, Qt::LeftButton);
  EXPECT_EQ(ups, 0);
  // Pressing clicks nothing yet but starts repeating: the first repeat waits 400 ms, and after it
  // fires the interval drops to 100.
  ASSERT_TRUE(up->RepeatActive());
  EXPECT_EQ(up->RepeatInterval(), 400);
  up->FireRepeat();
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(up->RepeatInterval(), 100);
  up->FireRepeat();
  up->FireRepeat();
  EXPECT_EQ(ups, 3);
  // Release adds one more click, so three repeats plus the release make four, and repeating stops.
  QTest::mouseRelease(up, Qt::LeftButton);
  EXPECT_EQ(ups, 4);
  EXPECT_FALSE(up->RepeatActive());
  EXPECT_EQ(downs, 0);

  // The keyboard moves the focus mark and clicks.
  QApplication::setActiveWindow(&host);
  // The host is made the active window first, since a widget in an inactive window does not report
  // hasFocus.
  spin.setFocus();
  ASSERT_TRUE(spin.hasFocus());
  // Down both clicks the down button and moves the focus mark to it; Space then clicks the button
  // that has the mark.
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(spin.FocusedButton(), spin.DownButton());
  EXPECT_TRUE(spin.DownButton()->Flags() & CTimerSpeedButton::DrawFocus);
  EXPECT_FALSE(up->Flags() & CTimerSpeedButton::DrawFocus);
  QTest::keyClick(&spin, Qt::Key_Space);
  EXPECT_EQ(downs, 2);
}

TEST(SpinButton, LayoutAndGlyphs) {
  QWidget host;
  CSpinButton spin(&host);
  // A 25-pixel height splits 12 over 13: the up button gets half rounded down and the down button
  // the rest.
  spin.SetBounds(0, 0, 20, 25);
  EXPECT_EQ(spin.UpButton()->geometry(), QRect(0, 0, 20, 12));
  EXPECT_EQ(spin.DownButton()->geometry(), QRect(0, 12, 20, 13));
  // A 10-pixel width is raised to 15.
  spin.SetBounds(0, 0, 10, 25);
  EXPECT_EQ(spin.width(), 15);
  // Setting an empty glyph drops the glyph count from two to one and leaves the down button
  // drawing Qt's down arrow.
  spin.SetDownNumGlyphs(2);
  spin.SetDownGlyph({});
  EXPECT_EQ(spin.DownNumGlyphs(), 1);
  EXPECT_EQ(spin.DownButton()->arrowType(), Qt::DownArrow);
}

// A form with a number edit and a second edit to move the focus to.
struct NumberForm {
  QWidget window;
  KuNumberEdit* edit;
  QLineEdit* other = new QLineEdit(&window);
  // Shows and activates the window and focuses the number edit, so each test starts inside it;
  // tolerant is passed on to the edit.
  explicit NumberForm(bool tolerant = true) : edit(new KuNumberEdit(&window, tolerant)) {
    edit->setGeometry(10, 10, 120, 24);
    other->setGeometry(10, 50, 120, 24);
    window.resize(150, 90);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
  // Moves the focus to the other edit with a tab reason, which is how the tests leave the number
  // edit.
  void Leave() { other->setFocus(Qt::TabFocusReason); }
};

TEST(NumberEdit, RangeCheckOnLeavingKeepsTheFocus) {
  LoggedBoxes boxes;
  NumberForm f;
  f.edit->SetMaxValue(75);
  f.edit->SetCheckRange(CheckRange::MinMax);
  f.edit->clear();
  // 80 is above the maximum of 75, so leaving logs an error box and the focus stays in the edit.
  QTest::keyClicks(f.edit, "80");
  f.Leave();
  EXPECT_TRUE(f.edit->hasFocus());
  EXPECT_NE(boxes.Log().find("[Error] Value is out of range [0..75]"), std::string::npos) << boxes.Log();

  // SetValue clamps instead of raising: 100 becomes 75 and -5 becomes the minimum 0, after which
  // leaving succeeds.
  f.edit->SetValue(100);
  EXPECT_EQ(f.edit->Value(), 75);
  EXPECT_EQ(f.edit->text(), "75");
  f.edit->SetValue(-5);
  EXPECT_EQ(f.edit->Value(), 0);
  f.Leave();
  EXPECT_TRUE(f.other->hasFocus());

  // At the maximum Up only beeps.
  f.edit->SetValue(75);
  f.edit->setFocus();
  QTest::keyClick(f.edit, Qt::Key_Up);
  EXPECT_EQ(f.edit->Value(), 75);
  // Down steps by the default increment of 1, from 75 to 74.
  QTest::keyClick(f.edit, Qt::Key_Down);
  EXPECT_EQ(f.edit->Value(), 74);

  // A maximum below the minimum is refused and the old one kept.
  f.edit->SetMinValue(10);
  f.edit->SetMaxValue(5);
  EXPECT_EQ(f.edit->MaxValue(), 75);
  EXPECT_NE(boxes.Log().find("'Max value' must be greater than 'Min value'"), std::string::npos);
}

TEST(NumberEdit, EmptyCountsAsZeroAndTheToleranceIsAFlag) {
  LoggedBoxes boxes;
  NumberForm f;
  f.edit->SetMaxValue(100);
  f.edit->SetMinValue(1);
  f.edit->SetCheckRange(CheckRange::Min);
  // An empty text counts as 0, below the minimum of 1 under a Min check, so leaving is refused.
  f.edit->clear();
  f.Leave();
  EXPECT_TRUE(f.edit->hasFocus());
  EXPECT_NE(boxes.Log().find("'Value' must be greater than or equal '1'"), std::string::npos) << boxes.Log();

  // 75.0000005 exceeds 75 by 5e-7 at seven decimals; the tolerant edit accepts it as valid and the
  // strict one does not.
  for (bool tolerant : {true, false}) {
    NumberForm g(tolerant);
    g.edit->SetValueType(TEditValue::edvFloat);
    g.edit->SetDecimals(7);
    g.edit->SetMaxValue(75);
    g.edit->SetCheckRange(CheckRange::MinMax);
    g.edit->setText("75.0000005");
    EXPECT_EQ(g.edit->IsValueValid(), tolerant);
  }
}

TEST(NumberEdit, TypingAndFormatting) {
  LoggedBoxes boxes;
  NumberForm f;
  f.edit->SetValueType(TEditValue::edvFloat);
  // Switching to float gives two decimals by default, which is why 1.5 shows as 1.50.
  EXPECT_EQ(f.edit->Decimals(), 2);
  f.edit->SetValue(1.5);
  EXPECT_EQ(f.edit->text(), "1.50");
  f.edit->selectAll();
  // Typed keys are filtered: the x is dropped while the digits, point and e remain, so 2.5e1 reads
  // as 25.
  QTest::keyClicks(f.edit, "2x.5e1");
  EXPECT_EQ(f.edit->text(), "2.5e1");  // the letter was dropped
  EXPECT_EQ(f.edit->Value(), 25);

  f.edit->SetValueType(TEditValue::edvInteger);
  // The integer type sets the decimals to 0, and an increment of 2.5 is rounded with ties to even,
  // giving 2.
  EXPECT_EQ(f.edit->Decimals(), 0);
  f.edit->SetIncrement(2.5);
  EXPECT_EQ(f.edit->Increment(), 2);  // halves to even
  // Reading Value from text that is no number logs an error box and raises EAbort.
  f.edit->setText("abc");
  EXPECT_THROW(f.edit->Value(), delphi::EAbort);
  EXPECT_NE(boxes.Log().find("Invalid number: 'abc'"), std::string::npos);

  // The spin button steps by the increment.
  f.edit->SetValue(3);
  // The default button is a spin button; one click up from 3 adds the increment of 2, giving 5.
  auto* spin = dynamic_cast<CSpinButton*>(f.edit->Button());
  ASSERT_NE(spin, nullptr);
  QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
  EXPECT_EQ(f.edit->Value(), 5);
  vcl::testing::Screenshot(f.window, "KuNumberEdit");
}

// Entering with the keyboard selects the whole text only with AutoSelect;
// a height too small for the font is raised to the least that shows it.
TEST(NumberEdit, AutoSelectAndTheLeastHeight) {
  NumberForm f;
  f.edit->setText("1234");
  for (bool autoSelect : {true, false}) {
    SCOPED_TRACE(autoSelect);
    f.edit->AutoSelect = autoSelect;
    f.Leave();
    f.edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->selectedText(), autoSelect ? "1234" : "");
  }
  const int own = QFontMetrics(f.edit->font()).height();
  // The least height is the font height, plus a quarter of the smaller of it and the application
  // font height, plus 6; a 16-pixel font over a 16-pixel application font gives 16 + 4 + 6 = 26.
  EXPECT_EQ(f.edit->MinimumHeight(), own + std::min(own, QFontMetrics(QApplication::font()).height()) / 4 + 6);
  // An 8-pixel height is raised to the least height, while 40 is kept as set.
  f.edit->setGeometry(10, 10, 120, 8);
  EXPECT_EQ(f.edit->height(), f.edit->MinimumHeight());
  f.edit->setGeometry(10, 10, 120, 40);
  EXPECT_EQ(f.edit->height(), 40);
}

TEST(MaskEdit, PlainTextAndValidation) {
  KuMaskEdit edit(nullptr);
  // Each 0 takes one typed digit, while the leading 1 and the punctuation are fixed, so ten digits
  // fill the mask.
  edit.SetEditMask("1(000)000-0000");
  edit.SetPlainText("5551234567");
  EXPECT_EQ(edit.MaskedText(), "1(555)123-4567");
  EXPECT_EQ(edit.PlainText(), "5551234567");
  EXPECT_NO_THROW(edit.ValidateEdit());

  // Three digits leave underscores in the open places; PlainText returns only the typed digits,
  // and ValidateEdit raises on the unfilled mask until ValidateEnabled is turned off.
  edit.SetPlainText("555");
  EXPECT_EQ(edit.MaskedText(), "1(555)___-____");
  EXPECT_EQ(edit.PlainText(), "555");
  EXPECT_THROW(edit.ValidateEdit(), delphi::Exception);
  edit.ValidateEnabled = false;
  EXPECT_NO_THROW(edit.ValidateEdit());

  // Changing the mask keeps the typed characters.
  edit.SetEditMask("000-000");
  EXPECT_EQ(edit.MaskedText(), "555-___");
  // With an empty mask the typed characters stay as the plain text.
  edit.SetEditMask("");
  EXPECT_EQ(edit.PlainText(), "555");

  // A handler with no edit returns empty text and ignores SetText; once it has an edit, it reads
  // and writes that edit's masked text.
  CMaskEditHandler handler;
  EXPECT_EQ(handler.GetText(), "");
  handler.SetText("x");  // nothing without an edit
  handler.SetEdit(&edit);
  edit.SetEditMask("00:00");
  handler.SetText("12:34");
  EXPECT_EQ(handler.GetText(), "12:34");
}

TEST(CalculatorForm, ButtonsKeysAndAnAttachedEdit) {
  ShownErrors errors;
  TCalculatorForm form;
  form.show();
  auto* display = form.findChild<QLineEdit*>("E_Display");
  ASSERT_NE(display, nullptr);
  // 7 + 5 = gives 12, and the second = repeats the last operation, adding 5 again to make 17.
  for (const char* b : {"7", "+", "5", "=", "="}) QTest::mouseClick(form.ButtonOf(b), Qt::LeftButton);
  EXPECT_EQ(display->text(), "17");
  // Keys typed on the form act like the buttons; 2^10 gives 1024.
  QTest::keyClicks(&form, "2^10=");
  EXPECT_EQ(display->text(), "1024");
  // Dividing by zero shows one error through the guard and resets the display to 0; Backspace on 0
  // leaves 0.
  QTest::keyClicks(&form, "8/0");
  QTest::keyClick(&form, Qt::Key_Return);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0], "Cannot divide by zero");
  EXPECT_EQ(display->text(), "0");
  QTest::keyClick(&form, Qt::Key_Backspace);
  EXPECT_EQ(display->text(), "0");
  vcl::testing::Screenshot(form, "TCalculatorForm");
  // "=" is the form's action A_Enter, shown by SB_Enter.
  auto* enter = form.findChild<TAction*>("A_Enter");
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->text(), "=");
  EXPECT_EQ(form.findChild<QToolButton*>("SB_Enter")->defaultAction(), enter);
  // After Clear, triggering the A_Enter action evaluates 6*7 just as pressing = would.
  QTest::mouseClick(form.ButtonOf("Clear"), Qt::LeftButton);
  QTest::keyClicks(&form, "6*7");
  enter->trigger();
  EXPECT_EQ(display->text(), "42");

  QLineEdit edit;
  // With an edit attached, the form hides its own display panel and writes into the edit instead,
  // starting from 0.
  form.SetEdit(&edit);
  EXPECT_FALSE(form.findChild<QWidget*>("P_Display")->isVisible());
  EXPECT_EQ(edit.text(), "0");
  QTest::keyClicks(&form, "42");
  EXPECT_EQ(edit.text(), "42");
}

// The number edit's calculator over a modal dialog, driven as the window
// system delivers input: clicks to the calculator's window, keys to the
// window that has the focus. A window the dialog's modality blocks gets none.
TEST(CalculatorForm, PopsUpOverAModalDialogAndWritesItsResultIntoTheEdit) {
  TForm dialog("TNumberDialog", "Number");
  auto* edit = new KuNumberEdit(&dialog);
  edit->setGeometry(10, 10, 120, 24);
  // With the calculator kind, the edit's button opens a TCalculatorForm; processEvents lets it
  // show before all widgets are searched for a visible one.
  edit->SetButtonKind(TNumberEditButtonKind::nbkCalculator);
  edit->setText("5");
  dialog.resize(220, 140);
  QString written;
  bool calculatorClosed = false;
  int caretWhileUp = -1;
  vcl::testing::Active(dialog, [&] {
    edit->setFocus();
    QTest::mouseClick(static_cast<QToolButton*>(edit->Button()), Qt::LeftButton);
    QCoreApplication::processEvents();
    TCalculatorForm* calc = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* c = dynamic_cast<TCalculatorForm*>(w); c && c->isVisible()) calc = c;
    if (calc) {
      EXPECT_EQ(edit->text(), "5");  // the edit keeps its text until the first key
      // The edit the calculator writes into shows no caret while it is up.
      caretWhileUp = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit);
      for (const char* b : {"1", "2"}) {
        QToolButton* button = calc->ButtonOf(b);
        // Clicks go to the calculator's window at the button's centre, mapped into calculator
        // coordinates, as the window system would deliver them.
        QTest::mouseClick(calc->windowHandle(), Qt::LeftButton, {}, button->mapTo(calc, button->rect().center()));
      }
      // The dialog with the calculator where it pops up, under the edit.
      const QRect area = dialog.geometry().united(calc->geometry());
      QImage picture(area.size(), QImage::Format_RGB32);
      picture.fill(Qt::darkGray);
      QPainter painter(&picture);
      painter.drawPixmap(dialog.pos() - area.topLeft(), dialog.grab());
      painter.drawPixmap(calc->pos() - area.topLeft(), calc->grab());
      painter.end();
      vcl::testing::SaveScreenshot(picture, "calculator_over_dialog");
      // The first key replaces the edit's 5, so 12 * 3 followed by Return gives 36, writes it into
      // the edit and closes the calculator.
      for (char key : std::string("*3"))
        if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, key);
      if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Return);
      calculatorClosed = !calc->isVisible();
    }
    written = edit->text();
    dialog.SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(written, "36");
  EXPECT_TRUE(calculatorClosed);
  EXPECT_EQ(caretWhileUp, 0);
  // Once the calculator has closed, the edit's caret width is above zero again.
  EXPECT_GT(edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit), 0);  // back once it closed
}

TEST(FolderBrowser, RootTableAndFlags) {
  // RootFolderId maps a folder number to an id, and the flag chooses which id some numbers get; 24
  // with true maps to 65278, whose path is empty.
  EXPECT_EQ(RootFolderId(5, true), 5);
  EXPECT_EQ(RootFolderId(18, true), 22);
  EXPECT_EQ(RootFolderId(18, false), 11);
  EXPECT_EQ(RootFolderId(21, false), 16);
  EXPECT_EQ(RootFolderId(24, true), 65278);
  EXPECT_EQ(RootFolderPath(65278), "");
  // BrowseFlagsOf always includes BIF_STATUSTEXT; 0x41 adds return-only-folders, edit box and
  // validate, and 0x20 adds files.
  EXPECT_EQ(BrowseFlagsOf(0), BIF_STATUSTEXT);
  EXPECT_EQ(BrowseFlagsOf(0x41), BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE);
  EXPECT_EQ(BrowseFlagsOf(0x20), BIF_STATUSTEXT | BIF_BROWSEINCLUDEFILES);
}

TEST(FolderBrowser, ATypedPathThatIsNoFolderKeepsItOpen) {
  LoggedBoxes boxes;
  SetAttended(true);  // the test answers the browser; its error box is logged
  std::vector<std::string> refused;
  const std::string chosen = boxes.root / "Chosen";
  std::filesystem::create_directories(chosen);
  FolderBrowserSettings settings;
  settings.options = 0x40;
  settings.prompt = "Pick a folder";
  settings.folder = boxes.root.Path();
  bool sawIt = false;
  // The steps run once the browser is shown modal: OK on a missing folder calls OnValidateFailed
  // and keeps the form open, and OK on the created folder closes it.
  vcl::testing::WhenModal<TFolderBrowserForm>([&](TFolderBrowserForm& shown) {
    TFolderBrowserForm* form = &shown;
    form->OnValidateFailed = [&](const std::string& typed) { refused.push_back(typed); };
    auto* edit = form->findChild<QLineEdit*>("edtPath");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(FromQt(edit->text()), boxes.root.Path());
    edit->setText("/no/such/folder");
    QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    sawIt = form->isVisible();
    vcl::testing::Screenshot(*form, "TFolderBrowserForm");
    edit->setText(ToQt(chosen));
    QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  });
  // BrowseForFolder returns true on OK and stores the accepted path in settings.folder.
  EXPECT_TRUE(BrowseForFolder(settings));
  EXPECT_TRUE(sawIt);
  EXPECT_EQ(refused, std::vector<std::string>{"/no/such/folder"});
  EXPECT_EQ(settings.folder, chosen);

  vcl::testing::WhenModal<TFolderBrowserForm>([](TFolderBrowserForm& form) {
    QTest::mouseClick(form.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  });
  // Cancel returns false and leaves settings.folder as it was.
  EXPECT_FALSE(BrowseForFolder(settings));
  EXPECT_EQ(settings.folder, chosen);
}

}  // namespace
