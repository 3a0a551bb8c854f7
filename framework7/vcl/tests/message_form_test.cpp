/*
 * Tests the message form behind IMessageBox and the hyperlink controls it places in messages.
 * Message texts are split line by line into labels, links and separators, and the helpers read
 * back their visible order by position. Button sets, styles, the don't-show-again check box and
 * Ctrl+C copying are checked by driving the form inside Execute with Active steps. LinkTest points
 * the opener variable at a shell script that writes its arguments into a named pipe, so each step
 * reads exactly what a click or OpenLink handed over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "framework7/vcl/hyper_links.h"
#include "framework7/vcl/message_form.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/text.h"

namespace fw7 {
namespace {

// Runs a step inside the modal loop that follows.

IPtr<IMessageBox> NewMessageBox() {
  // Casts through IMessageBox, so the query starts from the IInterface base reached that way.
  return QueryAs<IMessageBox>(static_cast<IInterface*>(static_cast<IMessageBox*>(New<kufmessage::CMessageBox>(nullptr))));
}

TMessageForm& FormOf(const IPtr<IMessageBox>& box) {
  return dynamic_cast<kufmessage::CMessageBox*>(box.Get())->Form();
}

// The visible controls of the message panel, top to bottom, left to right.
std::vector<QWidget*> MessageControls(TMessageForm& form) {
  std::vector<QWidget*> shown;
  // Only direct children of the message panel count, and hidden ones are left out.
  for (QWidget* w : form.findChild<QWidget*>("pnlMessage")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  // Sorting by (y, x) gives reading order, so a line's pieces come left to right before the next
  // line starts.
  std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  });
  return shown;
}

// Treats w as a label; it is used only on positions the test expects to hold one.
std::string TextOf(QWidget* w) { return vcl::FromQt(static_cast<QLabel*>(w)->text()); }

TEST(MessageForm, LinkLinesBecomeLabelsAndLinks) {
  IPtr<IMessageBox> box = NewMessageBox();
  box->SetStyle(1);
  vcl::testing::Active(FormOf(box), [&] {
    TMessageForm& form = FormOf(box);
    const std::vector<QWidget*> c = MessageControls(form);
    // From the text at the end: three pieces for the link line, one label for the line whose
    // quoted # stays text, two for the e-mail line and one separator; the empty line adds no
    // visible control.
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(TextOf(c[0]), "Visit ");
    auto* web = dynamic_cast<KuHyperLink*>(c[1]);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->Caption(), "www.x.test");
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The link starts exactly where the text before it ends, measured in the form's font.
    EXPECT_EQ(c[1]->x(), c[0]->x() + QFontMetrics(form.font()).horizontalAdvance("Visit "));
    EXPECT_EQ(TextOf(c[2]), " today");
    EXPECT_EQ(TextOf(c[3]), "Say #\"hello there\" twice");
    EXPECT_EQ(TextOf(c[4]), "Write to ");
    EXPECT_NE(dynamic_cast<KuEmailLink*>(c[5]), nullptr);
    EXPECT_NE(dynamic_cast<QFrame*>(c[6]), nullptr);  // the "-" line
    vcl::testing::Screenshot(form, "IMessageBox_Driven");
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  EXPECT_EQ(box->Execute("Visit #www.x.test today\nSay #\"hello there\" twice\n\nWrite to #me@x.test\n-"), mrCancel);
}

TEST(MessageForm, ButtonSetsReturnTheirResults) {
  struct Case {
    int buttons;
    std::vector<std::string> shown;
    int lastResult;
  };
  // For each button set the table gives the object names in left-to-right order and the result of
  // the rightmost button, which the step clicks; set 9 shows no buttons, and closing the form
  // gives mrCancel.
  const Case cases[] = {
      {0, {"btnOK"}, mrOk},
      {1, {"btnOK", "btnCancel"}, mrCancel},
      {2, {"btnYes", "btnNo"}, mrNo},
      {3, {"btnYes", "btnNo", "btnCancel"}, mrCancel},
      {4, {"btnYes", "btnYesToAll", "btnNo", "btnNoToAll", "btnCancel"}, mrCancel},
      {5, {"btnRetry", "btnIgnore", "btnIgnoreAll", "btnCancel"}, mrCancel},
      {9, {}, mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    IPtr<IMessageBox> box = NewMessageBox();
    box->SetButtons(c.buttons);
    std::vector<std::string> shown;
    std::vector<int> results;
    vcl::testing::Active(FormOf(box), [&] {
      TMessageForm& form = FormOf(box);
      std::vector<vcl::TButton*> buttons;
      for (auto* b : form.findChildren<vcl::TButton*>())
        if (b->isVisible()) buttons.push_back(b);
      std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
      for (size_t i = 0; i < buttons.size(); ++i) {
        shown.push_back(vcl::FromQt(buttons[i]->objectName()));
        results.push_back(buttons[i]->ModalResult());
        // Neighbouring buttons are 8 pixels apart: right() is the last pixel of a button, so
        // right() + 1 is the first free column.
        if (i) EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1 + 8);
      }
      if (c.buttons == 4) {
        const int okWidth = form.findChild<vcl::TButton*>("btnOK")->sizeHint().width();
        // The widest set must leave room for five OK-sized buttons with their 8-pixel gaps.
        EXPECT_GE(form.width(), 5 * (okWidth + 8));
        vcl::testing::Screenshot(form, "TMessageForm_Buttons4");
      }
      if (buttons.empty())
        form.close();
      else
        QTest::mouseClick(buttons.back(), Qt::LeftButton);
    });
    EXPECT_EQ(box->Execute("Proceed?"), c.lastResult);
    EXPECT_EQ(shown, c.shown);
    if (c.buttons == 4) EXPECT_EQ(results, (std::vector<int>{mrYes, mrYesToAll, mrNo, mrNoToAll, mrCancel}));
  }
}

TEST(MessageForm, StyleIconCheckBoxAndCopy) {
  IPtr<IMessageBox> box = NewMessageBox();
  int widths[2] = {};
  for (int style : {0, 1}) {
    box->SetStyle(style);
    vcl::testing::Active(FormOf(box), [&, style] {
      TMessageForm& form = FormOf(box);
      // The width is measured with each style; style 1 shows the icon panel, which must add
      // exactly IconPanelWidth.
      widths[style] = form.width();
      EXPECT_EQ(form.findChild<QWidget*>("pnlIcon")->isVisible(), style == 1);
      form.findChild<vcl::TButton*>("btnOK")->click();
    });
    box->Execute("A message of some length");
  }
  EXPECT_EQ(widths[1] - widths[0], TMessageForm::IconPanelWidth);

  // The expectations below show that this style brings the check box and icon index 0, and that
  // GetShowAgain starts out true.
  box->SetStyle(17);
  EXPECT_TRUE(box->GetShowAgain());
  vcl::testing::Active(FormOf(box), [&] {
    TMessageForm& form = FormOf(box);
    EXPECT_EQ(form.IconIndex(), 0);
    auto* check = form.findChild<QCheckBox*>("cbxDontShowAgain");
    ASSERT_TRUE(check->isVisible());
    // Ticking the box makes GetShowAgain read false after Execute.
    QTest::mouseClick(check, Qt::LeftButton);
    vcl::testing::Screenshot(form, "TMessageForm_ShowAgain");
    // Ctrl+C puts the message text, with its line break, on the clipboard.
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    form.findChild<vcl::TButton*>("btnOK")->click();
  });
  EXPECT_EQ(box->Execute("First line\nSecond line"), mrOk);
  EXPECT_FALSE(box->GetShowAgain());
  EXPECT_EQ(QApplication::clipboard()->text(), "First line\nSecond line");
}

// The opener records its arguments into a pipe the test reads until it has gone.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo = root / "opener.fifo";
    // A named pipe rather than a file, so each read waits for the opener to write and ends when
    // the opener exits.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string opener = root / "opener";
    // The script wraps each argument in brackets, so "[a][b]" shows both the number of arguments
    // and their exact text.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << fifo << "'\n";
    chmod(opener.c_str(), 0755);
    // Points the opener variable at the script for this test; TearDown removes it again.
    setenv("SPARLO_OPENER", opener.c_str(), 1);
  }
  void TearDown() override { unsetenv("SPARLO_OPENER"); }
  std::string Opened() {
    // Opening the pipe for reading waits until the script opens it for writing, and rdbuf reads
    // until the script closes it.
    std::ifstream in(fifo);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing_support::TempMachineRoot root;
  std::string fifo;
};

TEST_F(LinkTest, LinksReachTheOpenerOnlyWhenTheRulesAllow) {
  QWidget host;
  KuHyperLink link(&host);
  link.SetCaption("  www.x.test ");
  link.resize(200, 20);
  host.show();
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_EQ(Opened(), "[http://www.x.test]");

  const std::string document = root / "doc.txt";
  std::ofstream(document) << "x";
  // An upper-case file scheme is accepted, and the opener receives the plain path.
  link.Url = "FILE://" + document;
  EXPECT_TRUE(link.OpenLink());
  EXPECT_EQ(Opened(), "[" + document + "]");

  KuEmailLink mail(&host);
  mail.SetCaption("me@x.test");
  // An e-mail link hands over its caption with a mailto: scheme.
  EXPECT_TRUE(mail.OpenLink());
  EXPECT_EQ(Opened(), "[mailto:me@x.test]");

  // Nothing starts for an empty or a refused link.
  link.Url = "";
  link.SetCaption("");
  EXPECT_FALSE(link.OpenLink());
  // These are refused: another scheme, a file that is executable and a file that does not exist.
  for (const std::string& refused : {std::string("ftp://x.test/f"), "file://" + (root / "opener"), std::string("file:///no/such")}) {
    link.Url = refused;
    EXPECT_FALSE(link.OpenLink()) << refused;
  }

  // A handler of its own runs instead.
  int clicks = 0;
  // With OnClick set, the click goes to this handler.
  link.OnClick = [&](CCustomHyperLink*) { ++clicks; };
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(HyperLink, ALongCaptionBreaksAfterSlashes) {
  QWidget host;
  KuHyperLink link(&host);
  link.SetCaption("http://www.x.test/some/long/path/to/a/page.html");
  const QFontMetrics metrics(link.font());
  // The width just fits the text up to the fourth slash plus 4 pixels, so the first drawn line
  // must end there.
  link.resize(metrics.horizontalAdvance("http://www.x.test/some/") + 4, 60);
  const std::vector<std::string> lines = link.DrawnLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "http://www.x.test/some/");
  std::string joined;
  // Every line but the last ends in a slash, and joined together the lines give back the caption
  // unchanged.
  for (size_t i = 0; i < lines.size(); ++i) {
    joined += lines[i];
    if (i + 1 < lines.size()) EXPECT_EQ(lines[i].back(), '/');
  }
  EXPECT_EQ(joined, link.Caption());
  link.SetCaption("short");
  EXPECT_EQ(link.DrawnLines(), std::vector<std::string>{"short"});
}

}  // namespace
}  // namespace fw7
