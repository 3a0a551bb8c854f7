#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "delphi/platform_exceptions.h"
#include "testing/machine_root_fixture.h"
#include "vcl/form.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"
#include "vcl/text.h"

namespace {

using namespace vcl;

using vcl::testing::Active;
using vcl::testing::Later;
using vcl::testing::ShownErrors;
using vcl::testing::WhenModal;

struct SampleForm : TForm {
  QLineEdit* edit = new QLineEdit(this);
  TButton* ok = new TButton(this, "btnOk", "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  TButton* cancel = new TButton(this, "btnCancel", "Cancel", mrCancel);
  SampleForm() : TForm("TSampleForm", "Sample") {
    edit->setObjectName("edtName");
    edit->setGeometry(10, 10, 200, 22);
    ok->setGeometry(30, 50, 75, 25);
    cancel->setGeometry(120, 50, 75, 25);
    resize(220, 90);
  }
};

TEST(Form, ModalResultsCloseOnlyBackInTheFormsOwnLoop) {
  SampleForm form;
  Later([&] { form.ok->click(); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.IsModal());

  // A handler that sets a result and clears it again before returning leaves
  // the form open; a nested modal form closing does not close this one.
  bool nestedRan = false;
  form.ok->SetClickHandler([&] {
    form.SetModalResult(mrNone);
    SampleForm inner;
    Later([&] {
      form.SetModalResult(7);  // seen only when control is back in the outer loop
      inner.cancel->click();
    });
    EXPECT_EQ(inner.ShowModal(), mrCancel);
    EXPECT_TRUE(form.isVisible());
    nestedRan = true;
  });
  Later([&] { form.ok->click(); });
  EXPECT_EQ(form.ShowModal(), 7);
  EXPECT_TRUE(nestedRan);

  // Closing the window ends a modal form with Cancel, or runs its close handler.
  Later([&] { form.close(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  int closes = 0;
  form.SetCloseHandler([&] {
    ++closes;
    form.SetModalResult(5);
  });
  Later([&] { form.close(); });
  EXPECT_EQ(form.ShowModal(), 5);
  EXPECT_EQ(closes, 1);
}

TEST(Form, KeyPreviewSeesKeysFirstAndEscapeAloneNeverCloses) {
  SampleForm form;
  std::vector<int> keys;
  form.SetKeyDownHandler([&](int key) {
    keys.push_back(key);
    if (key == 0x70) form.SetModalResult(mrCancel);  // F1 ends this test's loop
  });
  form.SetKeyPreview(true);
  Active(form, [&] {
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_A);
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QTest::keyClick(form.edit, Qt::Key_F1);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(keys, (std::vector<int>{'A', 0x1B, 0x70}));
  EXPECT_EQ(form.edit->text(), "a");  // the edit still got its key
}

TEST(Form, GuardShowsErrorsAndTheDialogStillWorks) {
  ShownErrors errors;
  SampleForm form;
  int clicks = 0;
  form.cancel->SetClickHandler([&] {
    if (++clicks == 1) throw delphi::EConvertError("bad value");
    if (clicks == 2) delphi::Abort();
  });
  Active(form, [&] {
    form.cancel->click();  // raises: shown, and the form stays open
    EXPECT_TRUE(form.isVisible());
    form.cancel->click();  // EAbort: silent
    form.SetModalResult(mrNone);
    form.ok->click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(errors.messages, std::vector<std::string>{"bad value"});
}

TEST(Form, AnExceptionInATimerInsideAModalDialogNeverLeavesItStuck) {
  ShownErrors errors;
  SampleForm form;
  int ticks = 0;
  form.SetShowHandler([&] {
    form.StartTimer(500, [&] {
      ++ticks;
      throw std::runtime_error("tick failed");
    });
  });
  Active(form, [&] {
    EXPECT_TRUE(form.FireTimer());
    EXPECT_TRUE(form.FireTimer());
    QTest::mouseClick(form.ok, Qt::LeftButton);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(errors.messages.size(), 2u);
  form.StopTimer();
  EXPECT_FALSE(form.FireTimer());
}

// A box or a modal form opens in front of the window that opens it: as its
// transient, and staying on top while that window does (the per-job dialog
// stays on top of every window, so a box that did not would open behind it
// and hold the dialog without being seen).
TEST(Form, BoxesAndModalFormsOpenInFrontOfTheWindowThatOpensThem) {
  struct Placement {
    QWindow* transientParent;
    bool staysOnTop;
  };
  auto placement = [](QWidget& w) {
    return Placement{w.windowHandle() ? w.windowHandle()->transientParent() : nullptr,
                     w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
  };
  SampleForm onTop, plain, inner;
  onTop.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // The inner form goes to the window that stays on top first: what it took
  // from that one it gives up in front of the plain one.
  for (SampleForm* owner : {&onTop, &plain}) {
    SCOPED_TRACE(owner == &onTop ? "in front of a window that stays on top" : "in front of a plain window");
    std::vector<Placement> placed;
    owner->ok->SetClickHandler([&] {
      owner->SetModalResult(mrNone);
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        placed.push_back(placement(box));
        if (owner == &onTop) {
          // The dialog with the box over it, as a person sees them.
          const QPixmap dialog = owner->grab(), shown = box.grab();
          QImage picture(std::max(dialog.width(), 40 + shown.width()), std::max(dialog.height(), 30 + shown.height()),
                         QImage::Format_RGB32);
          picture.fill(Qt::darkGray);
          QPainter painter(&picture);
          painter.drawPixmap(0, 0, dialog);
          painter.drawPixmap(40, 30, shown);
          painter.end();
          vcl::testing::SaveScreenshot(picture, "MessageBoxInFrontOfTheDialogThatStaysOnTop");
        }
        box.button(QMessageBox::No)->click();
      });
      EXPECT_EQ(MessageBox("Do you really want to cancel the print job?", "Tovik Sparlo", 4 | 0x20), 7);
      Active(inner, [&] {
        placed.push_back(placement(inner));
        inner.cancel->click();
      });
      EXPECT_EQ(inner.ShowModal(), mrCancel);
      owner->SetModalResult(mrOk);
    });
    Active(*owner, [&] { owner->ok->click(); });
    EXPECT_EQ(owner->ShowModal(), mrOk);
    ASSERT_EQ(placed.size(), 2u);
    for (const Placement& p : placed) {
      EXPECT_EQ(p.transientParent, owner->windowHandle());
      EXPECT_EQ(p.staysOnTop, owner == &onTop);
    }
  }
}

TEST(Form, UnattendedFormsTakeTheScriptedOrDefaultAnswerAndAreLogged) {
  testing_support::TempMachineRoot root;
  SetAttended(false);
  SampleForm form;
  form.ok->setDefault(true);
  int stored = 0;
  form.ok->SetClickHandler([&] { ++stored; });
  EXPECT_EQ(form.ShowModal(), mrOk);  // the default button, clicked
  EXPECT_EQ(stored, 1);
  testing_support::WriteFile(root / "msgbox/answers", "2\n");
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(MessageBox("Sure?", "Question", 4), 6);  // MB_YESNO: Yes
  SetAttended(true);
  EXPECT_EQ(testing_support::ReadFile(root / "msgbox/boxes.log"),
            "[Sample] form TSampleForm -> 1\n[Sample] form TSampleForm -> 2\n[Question] Sure? -> 6\n");
}

TEST(Form, PlainQtButtonsAndActionsAreNeverTakenForOurs) {
  SampleForm form;
  new QPushButton("plain", &form);
  new QAction("plain", &form);
  auto* ours = new TAction(&form, "actHelp", "Help");
  EXPECT_EQ(form.Buttons().size(), 2u);
  ASSERT_EQ(form.Actions().size(), 1u);
  EXPECT_EQ(form.Actions()[0], static_cast<delphi::IActionHost*>(ours));
}

TEST(Text, Utf8PassesAndOtherBytesAreWindows1252) {
  EXPECT_EQ(ToQt("K\xC3\xA4se"), QString::fromUtf8("K\xC3\xA4se"));
  EXPECT_EQ(ToQt("K\xE4se \x80"), QString::fromUtf8("K\xC3\xA4se \xE2\x82\xAC"));
  EXPECT_EQ(FromQt(ToQt("K\xE4se")), "K\xC3\xA4se");
  EXPECT_EQ(ToQt(std::string_view("a\0b", 3)).size(), 3);
}

TEST(Form, SampleScreenshot) {
  SampleForm form;
  form.edit->setText("Liberation Sans 8 pt");
  EXPECT_EQ(QApplication::font().family(), "Liberation Sans");
  vcl::testing::Screenshot(form, "TSampleForm");
  form.hide();
}

}  // namespace
