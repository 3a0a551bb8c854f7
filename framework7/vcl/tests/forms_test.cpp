/*
 * Exercises CDialog's modal cycle and the form placement helpers of CVclProperties through a small
 * dialog subclass. NameDialog counts each load, store and after-show call, and can be told to
 * refuse acceptance or to throw while storing. Each test drives a showing by handing a step to
 * vcl::testing::Active, which runs inside the modal loop that Execute or ShowModal opens, and then
 * reads the counters afterwards. The placement tests write text into an ini store under a
 * temporary machine root and check what ReadRect and ReadFormPlacement make of it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "delphi/platform_exceptions.h"
#include "framework7/rtl/dialog_interfaces.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/properties.h"
#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_properties.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

namespace {

using namespace fw7;


// A field that refuses to give up the focus while its text is "bad", as a
// field whose own check fails does.
struct CheckedEdit : QLineEdit {
  using QLineEdit::QLineEdit;
  // The base handler runs first, so the line edit's own focus-out handling is done before the
  // focus is taken back; with any text but "bad" the focus leaves normally.
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (text() == "bad") setFocus();
  }
};

struct NameDialog : CDialog {
  // Each child is parented to the dialog, so Qt's parent ownership deletes it together with the
  // dialog.
  CheckedEdit* edit = new CheckedEdit(this);
  // Clicking this button ends the showing with mrOk only once QueryAccept agrees and the store
  // succeeds, as the tests check.
  vcl::TButton* ok = new vcl::TButton(this, "btnOk", "OK", mrOk, TBitBtnKind::bkOK, true);
  vcl::TButton* cancel = new vcl::TButton(this, "btnCancel", "Cancel", mrCancel, TBitBtnKind::bkCancel, true);
  // The value loaded into the field at each showing and written back by a successful store.
  std::string name = "first";
  // Counters the tests read after each showing: loads and stores count DoUpdateData calls by
  // direction, and afterShows counts AfterShow calls.
  int loads = 0, stores = 0, afterShows = 0;
  // Switches the tests flip in the middle of a showing: refuse makes QueryAccept say no, and
  // failStore makes the store throw.
  bool refuse = false;
  bool failStore = false;

  explicit NameDialog(TComponent* owner) : CDialog(owner, "TNameDialog", "Name") {
    edit->setObjectName("edtName");
    edit->setGeometry(10, 10, 230, 22);
    ok->setGeometry(80, 45, 75, 25);
    cancel->setGeometry(165, 45, 75, 25);
    resize(250, 80);
  }

 protected:
  // Called with load true when a showing starts and with false when OK is accepted; the tests
  // expect a load on every showing and a store only on acceptance.
  void DoUpdateData(bool load) override {
    if (load) {
      ++loads;
      edit->setText(QString::fromStdString(name));
    } else {
      // Throwing before the counter and the name change leaves both untouched, so a failed store
      // counts as no store at all.
      if (failStore) throw delphi::EConvertError("'x' is not a valid integer value");
      ++stores;
      name = edit->text().toStdString();
    }
  }
  // Refusal short-circuits, so the base check is not consulted while refuse is set.
  bool QueryAccept() override { return !refuse && CDialog::QueryAccept(); }
  void AfterShow() override { ++afterShows; }
};

struct DialogTest : ::testing::Test {
  // Each test gets a fresh dialog with no owner, made through New so the memory service counts it,
  // and freed again with Free in the destructor.
  NameDialog* dialog = New<NameDialog>(nullptr);
  ~DialogTest() override { Free(dialog); }
};

TEST_F(DialogTest, OkStoresAndClosesUnlessRefusedAndEveryShowingLoads) {
  // Turns on the after-show step, which the test then runs by hand with FireTimer instead of
  // waiting for the timer.
  dialog->SetRunAfterShow(true);
  vcl::testing::Active(*dialog, [&] {
    EXPECT_TRUE(dialog->FireTimer());  // the after-show step, driven
    EXPECT_FALSE(dialog->FireTimer());  // once per showing
    // With refuse set, the click must leave the dialog shown with no modal result and with stores
    // still at zero.
    dialog->refuse = true;
    dialog->edit->setText("second");
    dialog->ok->click();  // refused: stays open, nothing stored
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    dialog->refuse = false;
    // This second click is accepted: it stores "second", and Execute returns true.
    dialog->ok->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->name, "second");
  EXPECT_EQ(dialog->stores, 1);
  EXPECT_EQ(dialog->afterShows, 1);

  // Escape and closing the window cancel without storing; each showing loads
  // again and runs the after-show step again.
  vcl::testing::Active(*dialog, [&] {
    EXPECT_EQ(dialog->edit->text(), "second");
    // The second showing's after-show step, which brings afterShows to two; the third showing
    // below never fires it.
    dialog->FireTimer();
    dialog->edit->setText("third");
    // Escape ends the showing as a cancel, so "third" is never stored.
    QTest::keyClick(dialog->edit, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog->Execute());
  // Closing the window during ShowModal yields mrCancel, the same outcome that makes Execute
  // return false after Escape.
  vcl::testing::Active(*dialog, [&] { dialog->close(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(dialog->name, "second");
  EXPECT_EQ(dialog->stores, 1);
  // There were three showings, two through Execute and one through ShowModal, and each loaded
  // once; only the first, accepted one stored.
  EXPECT_EQ(dialog->loads, 3);
  EXPECT_EQ(dialog->afterShows, 2);
}

TEST_F(DialogTest, AFieldKeepingTheFocusOrAFailingStoreKeepsTheDialogOpen) {
  // Collects the messages of errors shown while it lives, so the thrown conversion error can be
  // checked after the dialog has closed.
  vcl::testing::ShownErrors errors;
  vcl::testing::Active(*dialog, [&] {
    dialog->activateWindow();
    QApplication::processEvents();  // the activation arrives as an event
    dialog->edit->setFocus();
    // CheckedEdit refuses to give up the focus with this text, so the OK click cannot move the
    // focus and no store happens.
    dialog->edit->setText("bad");
    dialog->ok->click();  // the field keeps the focus: nothing else happens
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->stores, 0);
    dialog->edit->setText("good");
    dialog->failStore = true;
    dialog->ok->click();  // raises: shown, the dialog stays and still works
    EXPECT_TRUE(dialog->isVisible());
    dialog->failStore = false;
    // The third click succeeds: the store takes "good", and Execute returns true.
    dialog->ok->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->name, "good");
  // Exactly one message was shown, the one failStore raised; keeping the focus shows none.
  EXPECT_EQ(errors.messages, std::vector<std::string>{"'x' is not a valid integer value"});
}

TEST_F(DialogTest, FormsLiveInTheMemoryGuardAndLeaveNoWindowBehind) {
  // The baselines are taken before the second dialog, since the fixture's own dialog already
  // counts in both.
  const int guarded = CMemoryService::Count();
  const auto windows = QApplication::topLevelWidgets().size();
  auto* other = New<NameDialog>(nullptr);
  EXPECT_EQ(CMemoryService::Count(), guarded + 1);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows + 1);
  // Free both unregisters the dialog and removes its top-level window, which brings both counts
  // back to their baselines.
  Free(other);
  EXPECT_EQ(CMemoryService::Count(), guarded);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  dialog->edit->setText("Liberation Sans 8 pt");
  vcl::testing::Screenshot(*dialog, "CDialog");
  dialog->hide();
}

struct PlacementTest : testing_support::MachineRootTest {
  CIniFileProperties store{root / "settings.ini"};
};

TEST_F(PlacementTest, ReadRectTakesThePartsThereAre) {
  // The default whose parts fill in wherever the stored text has none.
  const TRect def{1, 2, 3, 4};
  const struct {
    const char* text;
    TRect expected;
  } cases[] = {{"10, 20, 30, 40", {10, 20, 30, 40}}, {"10, x, 30, 40", {10, 0, 30, 40}},
               {"10, 20", {10, 2, 3, 20}},           {"", {1, 2, 3, 4}},
               {"10, 20, 30,", {10, 20, 30, 4}},     {"7", {1, 2, 3, 7}}};
  // From the table: a part that is not a number becomes 0, and a missing trailing part keeps its
  // default. With fewer than four parts the last one lands in the last field, so "10, 20" gives
  // left 10, top and right from the default, and bottom 20, while "7" sets only the bottom.
  for (const auto& c : cases) {
    store.WriteString("S", "K", c.text);
    TRect r;
    CVclProperties::ReadRect(store, "S", "K", r, def);
    EXPECT_EQ(r, c.expected) << c.text;
  }
  TRect r;
  // A key that does not exist leaves the whole default in place.
  CVclProperties::ReadRect(store, "S", "Missing", r, def);
  EXPECT_EQ(r, def);
  // WriteRect joins the four parts with a comma and a space.
  CVclProperties::WriteRect(store, "S", "W", {5, 6, 7, 8});
  std::string text;
  store.ReadString("S", "W", text);
  EXPECT_EQ(text, "5, 6, 7, 8");
}

TEST_F(PlacementTest, StoredPlacementRestoresStateAndStaysOnAScreen) {
  auto* form = New<NameDialog>(nullptr);
  form->setGeometry(40, 50, 250, 80);
  const QRect before = form->geometry();
  store.WriteString("TNameDialog", "ShowCmd", "3");
  // ShowCmd alone is ignored: without a "Flags" entry the placement is not applied, so geometry
  // and state stay as they were.
  CVclProperties::ReadFormPlacement(store, "TNameDialog", *form);  // no "Flags": nothing
  EXPECT_EQ(form->geometry(), before);
  EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsNormal);

  // Once Flags exists, the stored ShowCmd decides the window state, as the next two reads show.
  store.WriteString("TNameDialog", "Flags", "0x0");
  CVclProperties::ReadFormPlacement(store, "TNameDialog", *form);
  EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsMaximized);
  store.WriteString("TNameDialog", "ShowCmd", "6");
  CVclProperties::ReadFormPlacement(store, "TNameDialog", *form);
  EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsMinimized);

  store.WriteString("TNameDialog", "ShowCmd", "1");
  // A normal position far outside any screen is pulled back so the form intersects the primary
  // screen's available area, while its 250 by 80 size is kept.
  store.WriteString("TNameDialog", "NormalPosition", "30000, 30000, 30250, 30080");
  CVclProperties::ReadFormPlacement(store, "TNameDialog", *form);
  EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsNormal);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(form->geometry()));
  EXPECT_EQ(form->size(), QSize(250, 80));

  // The prefix "P" is put in front of each key name, so the show command lands under "PShowCmd";
  // here it holds the normal state just read back.
  CVclProperties::WriteFormPlacement(store, "Again", *form, "P");
  std::string flags;
  store.ReadString("Again", "PShowCmd", flags);
  EXPECT_EQ(flags, "1");
  // The form was made with New, so it must be released with Free.
  Free(form);
}

}  // namespace
