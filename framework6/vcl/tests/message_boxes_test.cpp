/*
 * Exercises the message box form and related widgets under FormsTest. It covers how TMessageForm
 * turns message lines into labels, link widgets and bevels, which buttons each button kind shows
 * and what Show returns for each, the icon and don't-show-again options, and the CDialogs facade.
 * It also covers the link widgets' open rules against a recording opener, and the async box's
 * modality. Modal cases hand their actions to Active or WhenModal first, then call Show or the
 * facade, which returns once those actions close the form. Helpers find widgets by object name and
 * sort them by position, so assertions follow the on-screen order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "framework6/vcl/async_message_box.h"
#include "framework6/vcl/inet_links.h"
#include "framework6/vcl/message_form.h"
#include "fw6_vcl_test_support.h"
#include "testing/recording_opener.h"
#include "vcl/testing/screenshot.h"
#include "vcl/text.h"

using namespace fw6;
using fw6_testing::FormsTest;
using fw6_testing::WhenModal;

namespace {

IPtr<IMessageBox> NewMessageBox() {
  // The cast goes through IMessageBox to reach the IInterface base, so QueryAs gets one
  // unambiguous pointer into the object.
  return QueryAs<IMessageBox>(static_cast<IInterface*>(static_cast<IMessageBox*>(New<CMessageBox>(nullptr))));
}

// Assumes the box is implemented by a CMessageBox.
TMessageForm& FormOf(const IPtr<IMessageBox>& box) { return dynamic_cast<CMessageBox*>(box.Get())->Form(); }

// The visible controls of the message panel, top to bottom, left to right.
std::vector<QWidget*> MessageControls(QWidget& form) {
  std::vector<QWidget*> shown;
  // Only visible direct children of P_Message count.
  for (QWidget* w : form.findChild<QWidget*>("P_Message")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  // Sorts by y, then x: rows top to bottom, and left to right within a row.
  std::sort(shown.begin(), shown.end(),
            [](QWidget* a, QWidget* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
  return shown;
}

// The static_cast assumes a QLabel, so use it only on label entries.
std::string TextOf(QWidget* w) { return vcl::FromQt(static_cast<QLabel*>(w)->text()); }

std::vector<vcl::TButton*> ShownButtons(QWidget& form) {
  std::vector<vcl::TButton*> buttons;
  for (auto* b : form.findChildren<vcl::TButton*>())
    if (b->isVisible()) buttons.push_back(b);
  // Sorting by x alone suffices because the buttons sit in one row.
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  return buttons;
}

TEST_F(FormsTest, MessageBoxLinesBecomeLabelsLinksAndBevels) {
  IPtr<IMessageBox> box = NewMessageBox();
  EXPECT_EQ(box->GetCaption(), CDialogs::GetTitle());
  fw6_testing::Active(FormOf(box), [&] {
    TMessageForm& form = FormOf(box);
    const std::vector<QWidget*> c = MessageControls(form);
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(TextOf(c[0]), "word ");
    auto* web = dynamic_cast<KuInternetLink*>(c[1]);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->Caption(), "www.x.org");
    // The link starts where the preceding label's text ends, measured in the form's font.
    EXPECT_EQ(c[1]->x(), c[0]->x() + QFontMetrics(form.font()).horizontalAdvance("word "));
    EXPECT_EQ(TextOf(c[2]), " word");
    EXPECT_EQ(TextOf(c[3]), "Mail ");
    auto* mail = dynamic_cast<KuEmailLink*>(c[4]);
    ASSERT_NE(mail, nullptr);
    // The quoted address keeps its space.
    EXPECT_EQ(mail->Caption(), "a b@c.d");
    EXPECT_EQ(TextOf(c[5]), "Say #\"hello\" once");  // no address: the whole line
    EXPECT_NE(dynamic_cast<QFrame*>(c[6]), nullptr);  // the "-" line
    EXPECT_EQ(c[6]->height(), 2);
    vcl::testing::Screenshot(form, "fw6-TMessageForm-Links");
    // Ctrl+C copies the message text, then Escape closes the form, and Show returns 2.
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  // CR, LF and CR LF all break lines (the archive tool's usage text has CRs).
  EXPECT_EQ(box->Show("word #www.x.org word\r\nMail #\"a b@c.d\"\rSay #\"hello\" once\n\n-\n"), 2);
  // On the clipboard, every line break is \n and the trailing one is dropped.
  EXPECT_EQ(vcl::FromQt(QApplication::clipboard()->text()),
            "word #www.x.org word\nMail #\"a b@c.d\"\nSay #\"hello\" once\n\n-");
}

TEST_F(FormsTest, MessageBoxButtonKindsGiveTheirResults) {
  struct Case {
    int buttons;
    std::vector<std::string> shown;
    std::vector<int> results;
  };
  // Button kinds 0 to 5, with their buttons left to right and the result of each. For example,
  // kind 4 with pick 3 (BB_NoToAll) returns 9.
  const Case cases[] = {
      {0, {"BB_Ok"}, {1}},
      {1, {"BB_Ok", "BB_Cancel"}, {1, 2}},
      {2, {"BB_Yes", "BB_No"}, {6, 7}},
      {3, {"BB_Yes", "BB_No", "BB_Cancel"}, {6, 7, 2}},
      {4, {"BB_Yes", "BB_YesToAll", "BB_No", "BB_NoToAll", "BB_Cancel"}, {6, 10, 7, 9, 2}},
      {5, {"BB_Retry", "BB_Ignore", "BB_IgnoreAll", "BB_Cancel"}, {4, 5, 11, 2}},
  };
  for (const Case& c : cases) {
    for (size_t pick = 0; pick < c.shown.size(); ++pick) {
      // The trace encodes kind and pick: 42 is kind 4, third button.
      SCOPED_TRACE(c.buttons * 10 + int(pick));
      // A fresh box per pick, so each Show starts from a new form.
      IPtr<IMessageBox> box = NewMessageBox();
      box->SetButtons(c.buttons);
      fw6_testing::Active(FormOf(box), [&] {
        TMessageForm& form = FormOf(box);
        const std::vector<vcl::TButton*> buttons = ShownButtons(form);
        std::vector<std::string> names;
        for (size_t i = 0; i < buttons.size(); ++i) {
          names.push_back(vcl::FromQt(buttons[i]->objectName()));
          EXPECT_EQ(buttons[i]->size(), QSize(80, 25));
          if (i) {
            // Buttons are 80 wide with an 8-pixel gap between them.
            EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + 80 + 8);
          }
        }
        EXPECT_EQ(names, c.shown);
        if (c.buttons == 4 && pick == 0) vcl::testing::Screenshot(form, "fw6-TMessageForm-Buttons4");
        ASSERT_LT(pick, buttons.size());
        QTest::mouseClick(buttons[pick], Qt::LeftButton);
      });
      EXPECT_EQ(box->Show("Proceed?"), c.results[pick]);
    }
  }
}

TEST_F(FormsTest, MessageBoxIconCheckBoxAndEmptyText) {
  IPtr<IMessageBox> box = NewMessageBox();
  struct Case {
    int options;
    int icon;
  };
  int widths[2] = {};
  // Options paired with the icon index each should show; -1 means the image panel is hidden.
  for (const Case& c : {Case{0, -1}, Case{1, 0}, Case{2 | 8, 1}, Case{4 | 8, 2}, Case{8, 3}}) {
    SCOPED_TRACE(c.options);
    box->SetOptions(c.options);
    fw6_testing::Active(FormOf(box), [&] {
      TMessageForm& form = FormOf(box);
      EXPECT_EQ(form.View().IconIndex(), c.icon);
      EXPECT_EQ(form.findChild<QWidget*>("P_Image")->isVisible(), c.icon >= 0);
      EXPECT_FALSE(form.findChild<QWidget*>("P_DontShowAgain")->isVisible());
      // The widths for options 0 and 1 are kept to check that the icon panel adds exactly
      // IconPanelWidth.
      if (c.options <= 1) widths[c.options] = form.width();
      form.findChild<vcl::TButton*>("BB_Ok")->click();
    });
    EXPECT_EQ(box->Show("A message of some length"), 1);
  }
  EXPECT_EQ(widths[1] - widths[0], vcl::TMessageView::IconPanelWidth);

  // Options 16 with Yes/No: the check box; ticking it turns ShowAgain off.
  box->SetOptions(16);
  box->SetButtons(2);
  // ShowAgain starts true; ticking the box and answering Yes (6) turns it off.
  EXPECT_TRUE(box->GetShowAgain());
  fw6_testing::Active(FormOf(box), [&] {
    TMessageForm& form = FormOf(box);
    auto* check = form.findChild<QCheckBox*>("CB_DontShowAgain");
    ASSERT_TRUE(check->isVisible());
    EXPECT_EQ(check->text(), "Do not display this message in the future");
    QTest::mouseClick(check, Qt::LeftButton);
    vcl::testing::Screenshot(form, "fw6-TMessageForm-ShowAgain");
    form.findChild<vcl::TButton*>("BB_Yes")->click();
  });
  EXPECT_EQ(box->Show("Keep asking?"), 6);
  EXPECT_FALSE(box->GetShowAgain());

  // No lines: no labels, and the form as wide as the buttons need.
  box->SetOptions(0);
  box->SetButtons(3);
  fw6_testing::Active(FormOf(box), [&] {
    TMessageForm& form = FormOf(box);
    EXPECT_TRUE(form.View().Lines.empty());
    EXPECT_TRUE(MessageControls(form).empty());
    // Three buttons need 3 * (80 + 8) + 16 = 280 pixels.
    EXPECT_EQ(form.width(), 3 * (80 + 8) + 16);
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  // Escape gives 2 here as well.
  EXPECT_EQ(box->Show(""), 2);
}

TEST_F(FormsTest, TheFacadeShowsItsMessagesInTheMessageBox) {
  // Registering the real box makes the facade create a CMessageBox, whose form WhenModal then
  // catches.
  CObjectManager::RegisterInterface(IMessageBox::IID, ClassRef<CMessageBox>());
  WhenModal<TMessageForm>([](TMessageForm& box) {
    TMessageForm* form = &box;
    // Confirm shows icon 1 under the caption "Confirmation", and Yes makes it return true.
    EXPECT_EQ(form->View().IconIndex(), 1);
    EXPECT_EQ(form->Caption(), "Confirmation");
    form->findChild<vcl::TButton*>("BB_Yes")->click();
  });
  EXPECT_TRUE(CDialogs::Confirm("Go on?"));
}

// Links go to a recording opener.
class LinkTest : public FormsTest {
 protected:
  std::string Opened() { return opener.Opened(); }
  // Links opened in LinkTest go through this recording opener, rooted at the fixture's directory.
  testing_support::RecordingOpener opener{root.Path()};
};

TEST_F(LinkTest, LinksOpenByTheirRules) {
  QWidget host;
  KuInternetLink link(&host);
  link.SetCaption(" www.x.org ");
  link.resize(200, 20);
  host.show();
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_EQ(Opened(), "[http://www.x.org]");

  const std::string document = root / "y.txt";
  testing_support::WriteFile(document, "x");
  link.URL = "file://" + document;
  EXPECT_TRUE(link.Open());
  EXPECT_EQ(Opened(), "[" + document + "]");

  KuEmailLink mail(&host);
  mail.SetCaption("caption@x.org");
  mail.Address = "me@x.org";
  EXPECT_TRUE(mail.Open());
  EXPECT_EQ(Opened(), "[mailto:me@x.org]");
  // A blank address falls back to the caption.
  mail.Address = "  ";
  EXPECT_TRUE(mail.Open());
  EXPECT_EQ(Opened(), "[mailto:caption@x.org]");

  // Empty links and links the rules refuse start nothing.
  link.URL = "";
  link.SetCaption("");
  EXPECT_TRUE(link.IsEmpty());
  EXPECT_FALSE(link.Open());
  // Refused here: an ftp URL, the opener's own script, and a file that does not exist.
  for (const std::string& refused :
       {std::string("ftp://x.org/f"), "file://" + opener.Script(), std::string("file:///no/such")}) {
    link.URL = refused;
    EXPECT_FALSE(link.Open()) << refused;
  }

  int clicks = 0;
  link.SetCaption("www.x.org");
  link.OnClick = [&](CCustomInternetLink*) { ++clicks; };
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormsTest, AsyncMessageBoxBlocksTheOtherWindowsUntilHiddenOrDestroyed) {
  QWidget main;
  main.show();
  auto* impl = New<CASyncMessageBox>(nullptr);
  IPtr<IAsyncMessageBox> box = QueryAs<IAsyncMessageBox>(static_cast<IInterface*>(static_cast<IDialog*>(impl)));
  vcl::TAsyncMessageForm& form = impl->Box().Form();
  // A second Show reuses the one form and replaces its text with the latest.
  box->Show("Working");
  box->Show("Still working");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), &form);
  auto* label = form.findChild<QLabel*>("L_Message");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(form.Text(), "Still working");
  vcl::testing::Screenshot(form, "fw6-TAsyncMessageForm");
  // The second Hide changes nothing; the form is already hidden and no longer modal.
  box->Hide();
  box->Hide();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  box->Show("Again");
  EXPECT_EQ(QApplication::activeModalWidget(), &form);
  box = nullptr;  // the last reference: destruction hides first
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Once the box is destroyed, the main window is enabled again.
  EXPECT_TRUE(main.isEnabled());
}

}  // namespace
