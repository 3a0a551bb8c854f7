/*
 * Tests assorted framework-6 form helpers: a bounded string stack, rectangles stored as text in
 * the application properties, required-field checks, saved window placement, the after-show timer,
 * help routing, the end-session hook and CDialog accepting or cancelling. Most tests use
 * FormsTest, whose recording message box lets them read each shown message through Shown() and
 * whose log file they read with Log(). Forms are made with New and released with Free within each
 * test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "delphi/platform_exceptions.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/help_managers.h"
#include "framework6/vcl/string_stack.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "framework6/vcl/vcl_utils.h"
#include "fw6_vcl_test_support.h"
#include "vcl/application.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

using namespace fw6;
using fw6_testing::FormsTest;

namespace {

TEST(StringStack, DropsTheOldestWhenFullAndRaisesWhenEmpty) {
  // A stack of capacity 3 drops "first" when "fourth" is pushed, so three pops return fourth,
  // third and second.
  CStringStack stack(3);
  for (const char* text : {"first", "second", "third", "fourth"}) stack.Push(text);
  std::string text;
  stack.Peek(text);
  EXPECT_EQ(text, "fourth");
  for (const char* expected : {"fourth", "third", "second"}) {
    stack.Pop(text);
    EXPECT_EQ(text, expected);
  }
  // An empty stack raises different exceptions for Pop and Peek, and a capacity of 0 fails an
  // assertion on the first Push.
  EXPECT_THROW(stack.Pop(text), CStringStackEmptyException);
  EXPECT_THROW(stack.Peek(text), delphi::EListError);
  CStringStack none(0);
  EXPECT_THROW(none.Push("x"), delphi::EAssertionFailed);
}

TEST_F(FormsTest, ReadRectParsesTheStoredTextOverTheDefault) {
  IPtr<IProperties> store = CAppSystem::Properties();
  const TRect def{1, 2, 3, 4};
  struct Case {
    const char* text;
    TRect expected;
  } cases[] = {
      {"10, 20, 30, 40", {10, 20, 30, 40}},
      {"10, 40", {10, 2, 3, 40}},  // left from the first, bottom from the second
      {"", {1, 2, 3, 4}},
      {"x, 20, , 40", {0, 20, 0, 40}},  // a non-number reads 0
  };
  for (const Case& c : cases) {
    store->WriteString("Rects", "R", c.text);
    TRect rect;
    CVclProperties::ReadRect(*store, "Rects", "R", rect, def);
    EXPECT_EQ(rect.Left, c.expected.Left) << c.text;
    EXPECT_EQ(rect.Top, c.expected.Top) << c.text;
    EXPECT_EQ(rect.Right, c.expected.Right) << c.text;
    EXPECT_EQ(rect.Bottom, c.expected.Bottom) << c.text;
  }
  CVclProperties::WriteRect(*store, "Rects", "W", {5, 6, 7, 8});
  std::string text;
  store->ReadString("Rects", "W", text);
  // WriteRect writes the four values in the same comma-and-space form that ReadRect parses.
  EXPECT_EQ(text, "5, 6, 7, 8");
}

TEST_F(FormsTest, RequireTextWarnsWithTheFieldNameStrippedAndFocusesTheControl) {
  // Surrounding spaces still count as text, but spaces alone fail.
  EXPECT_TRUE(CVcl::RequireText(" x ", "&Name *", nullptr, nullptr));
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(CVcl::RequireText("  ", "&Name *", nullptr, nullptr));
  ASSERT_EQ(Shown().size(), 1u);
  // The '&' and '*' are removed from the label, but the space before '*' stays, giving "Name ".
  EXPECT_EQ(Shown()[0], "Field 'Name ' may not be left blank.");

  CForm* form = New<CForm>(nullptr, "TNameForm", "Name");
  auto* edit = new vcl::TControlOf<QLineEdit>(form);
  // The form is shown and made active so that the failed check can move focus into the empty edit.
  form->show();
  QApplication::setActiveWindow(form);
  EXPECT_FALSE(CVcl::RequireControlText("&City", edit, nullptr));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(Shown().back(), "Field 'City' may not be left blank.");
  edit->setText("Graz");
  EXPECT_TRUE(CVcl::RequireControlText("&City", edit, nullptr));
  Free(form);
}

TEST_F(FormsTest, PlacementRoundTripsThroughTheApplicationSettings) {
  CForm* form = New<CForm>(nullptr, "TPlacedForm", "Placed");
  form->SavePlacement = true;
  form->setGeometry(40, 50, 300, 200);
  form->show();
  // Hiding saves NormalPosition and ShowCmd 1; each later show loads ShowCmd, so 2 opens minimized
  // and 3 maximized.
  form->hide();  // saves
  IPtr<IProperties> store = CAppSystem::Properties();
  EXPECT_TRUE(store->ValueExists("TPlacedForm", "NormalPosition"));
  EXPECT_EQ(store->ReadInteger("TPlacedForm", "ShowCmd", 0), 1);
  for (auto [showCmd, state] : {std::pair{2, vcl::TWindowState::wsMinimized}, {3, vcl::TWindowState::wsMaximized}}) {
    store->WriteInteger("TPlacedForm", "ShowCmd", showCmd);
    form->show();  // loads
    EXPECT_EQ(form->WindowState(), state) << showCmd;
    form->hide();
    // Reset to normal so that the next case starts from the same state.
    form->SetWindowState(vcl::TWindowState::wsNormal);
  }
  Free(form);
  // A form with no saved section keeps its own placement.
  CForm* other = New<CForm>(nullptr, "TOtherForm");
  other->SavePlacement = true;
  other->setGeometry(10, 20, 200, 100);
  other->show();
  // With no saved section, showing keeps the 200 by 100 size set before it.
  EXPECT_EQ(other->geometry().size(), QSize(200, 100));
  Free(other);
}

struct ShowCounter : CForm {
  int afterShows = 0;
  bool fail = false;
  // RunAfterShow arms the timer that FireTimer runs to call AfterShow.
  explicit ShowCounter(TComponent* owner) : CForm(owner, "TShowCounter", "Counter") { RunAfterShow = true; }
  void AfterShow() override {
    ++afterShows;
    if (fail) throw CRuntimeException("after show failed");
  }
};

TEST_F(FormsTest, AfterShowRunsOnceForTheLifeOfTheFormAndItsErrorsReachTheErrorBox) {
  auto* form = New<ShowCounter>(nullptr);
  form->show();
  // FireTimer returns true only while the timer exists; after the first run it is gone, and hiding
  // and showing again does not bring it back.
  EXPECT_TRUE(form->FireTimer());
  EXPECT_FALSE(form->FireTimer());  // the timer is gone
  form->hide();
  form->show();
  EXPECT_FALSE(form->FireTimer());
  EXPECT_EQ(form->afterShows, 1);
  Free(form);

  vcl::testing::ShownErrors errors;
  auto* failing = New<ShowCounter>(nullptr);
  failing->fail = true;
  failing->show();
  EXPECT_TRUE(failing->FireTimer());
  // The exception from AfterShow is caught and its message goes to the error box.
  EXPECT_EQ(errors.messages, std::vector<std::string>{"after show failed"});
  Free(failing);
}

// Records the contexts asked for.
struct CRecordingHelp : CAbstractHelpManager {
  std::vector<int> asked;
  explicit CRecordingHelp(TComponent* owner) : CAbstractHelpManager(owner) {}
  // The help context is read from the form's HelpContext.
  int GetHelpContext(TComponent* component) override { return dynamic_cast<CForm*>(component)->HelpContext; }
  bool ShowHelp(int context) override {
    asked.push_back(context);
    return true;
  }
};

TEST_F(FormsTest, F1AndTheHelpButtonAndActionReachTheHelpManager) {
  // SetHelpManager returns the previous manager, which is null before any has been set.
  EXPECT_EQ(CAppSystem::SetHelpManager(nullptr), nullptr);  // nothing made yet
  auto* help = New<CRecordingHelp>(nullptr);
  CAppSystem::SetHelpManager(help);
  struct HelpForm : CForm {
    vcl::TButton* helpButton = new vcl::TButton(this, "BB_Help", "&Help", 0, delphi::TBitBtnKind::bkHelp, true);
    vcl::TAction* action = new vcl::TAction(this, "A_Help");
    explicit HelpForm(TComponent* owner) : CForm(owner, "THelpForm") { HelpContext = 7; }
  };
  auto* form = New<HelpForm>(nullptr);
  form->show();
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_F1);
  form->helpButton->click();
  form->action->Execute();
  // F1, the help button and the help action each ask for the form's context 7.
  EXPECT_EQ(help->asked, (std::vector<int>{7, 7, 7}));
  Free(form);
  // Taking the manager back returns it, so the test can free it.
  EXPECT_EQ(CAppSystem::SetHelpManager(nullptr), help);
  Free(help);
}

TEST_F(FormsTest, TheSessionHookLogsAndAnswersByTheCloseQuery) {
  std::unique_ptr<vcl::TApplication> application;
  // A TApplication is created only when none exists yet.
  if (!vcl::TApplication::Instance()) application = std::make_unique<vcl::TApplication>();
  CForm* form = New<CForm>(nullptr, "TSessionForm");
  form->show();
  bool mayClose = false, queried = false;
  form->OnCloseQuery = [&](CForm* sender, bool& canClose) {
    // QueryingEndSession is true only while the close query runs for the session, and false once
    // it returns.
    queried = sender->QueryingEndSession();
    canClose = mayClose;
  };
  form->HookApplicationWindow(true);
  // QueryEndSession answers with the close query's canClose.
  EXPECT_FALSE(vcl::TApplication::Instance()->QueryEndSession());
  EXPECT_TRUE(queried);
  EXPECT_FALSE(form->QueryingEndSession());
  mayClose = true;
  EXPECT_TRUE(vcl::TApplication::Instance()->QueryEndSession());
  // Ending the session hides the form, and the hook logs both session messages under the form's
  // class name.
  vcl::TApplication::Instance()->EndSession(false);
  EXPECT_FALSE(form->isVisible());
  const std::string log = Log();
  EXPECT_NE(log.find("TSessionForm.DoApplicationWindowHook(WM_QUERYENDSESSION)"), std::string::npos) << log;
  EXPECT_NE(log.find("TSessionForm.DoApplicationWindowHook(WM_ENDSESSION)"), std::string::npos) << log;
  form->HookApplicationWindow(false);
  Free(form);
}

// A dialog over one field.
struct NameDialog : CDialog {
  QLineEdit* edit = new QLineEdit(this);
  vcl::TButton* ok = new vcl::TButton(this, "BB_Ok", "OK", vcl::mrOk, delphi::TBitBtnKind::bkOK, true);
  vcl::TButton* cancel = new vcl::TButton(this, "BB_Cancel", "Cancel", vcl::mrCancel, delphi::TBitBtnKind::bkCancel, true);
  std::string name = "first";
  int loads = 0;
  explicit NameDialog(TComponent* owner) : CDialog(owner, "TNameDialog", "Name") {
    edit->setObjectName("E_Name");
    edit->setGeometry(10, 10, 230, 22);
    ok->setGeometry(80, 45, 75, 25);
    cancel->setGeometry(165, 45, 75, 25);
    resize(250, 80);
  }

 protected:
  // Loading copies name into the edit and storing copies it back, and either way the call must
  // come while Updating() is true.
  void DoUpdateData(bool load) override {
    EXPECT_TRUE(Updating());
    if (load) {
      ++loads;
      edit->setText(QString::fromStdString(name));
    } else {
      name = edit->text().toStdString();
    }
  }
};

// With EscapeCancels off, Escape does nothing; OK is refused while OnQueryAccept says no, leaving
// mrNone and nothing accepted or stored.
TEST_F(FormsTest, DialogAcceptsOnlyWhenQueryAcceptAgreesAndEscapeFollowsTheSetting) {
  auto* dialog = New<NameDialog>(nullptr);
  int accepted = 0, stored = 0;
  bool refuse = true;
  dialog->OnQueryAccept = [&](CDialog*, bool& canAccept) { canAccept = !refuse; };
  dialog->OnAccept = [&](CDialog*) { ++accepted; };
  dialog->OnStoreData = [&](CDialog*) { ++stored; };
  dialog->EscapeCancels = false;
  fw6_testing::Active(*dialog, [&] {
    QTest::keyClick(dialog->edit, Qt::Key_Escape);  // does nothing
    EXPECT_TRUE(dialog->isVisible());
    dialog->edit->setText("second");
    dialog->ok->click();  // refused: stays open, nothing stored
    EXPECT_EQ(dialog->ModalResult(), vcl::mrNone);
    EXPECT_EQ(accepted, 0);
    vcl::testing::Screenshot(*dialog, "fw6-CDialog");
    refuse = false;
    dialog->ok->click();
  });
  // Once accepted, Execute returns true with the typed name stored, the accept and store handlers
  // run once each, and data was loaded once.
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->name, "second");
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(dialog->loads, 1);

  dialog->EscapeCancels = true;
  fw6_testing::Active(*dialog, [&] {
    QTest::keyClick(dialog->edit, Qt::Key_Escape);
  });
  // With EscapeCancels on, Escape cancels, Execute returns false, and the data is still loaded, a
  // second time.
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->loads, 2);
  Free(dialog);
}

}  // namespace
