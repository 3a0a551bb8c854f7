#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <fstream>

#include "dialog_test_support.h"
#include "framework7/vcl/text_viewer.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {

using test::Active;

struct TextViewer : test::Registered {
  IPtr<ITextViewerDialog> dialog = Create<ITextViewerDialog>();
  TTextViewerForm& form = dynamic_cast<CTextViewerDialog*>(dialog.Get())->Form();
  vcl::TTextViewerView& view = form.View();
};

TEST_F(TextViewer, TheDefaultShowsTheTextReadOnlyWithSaveAsAndAnswersTrue) {
  dialog->GetLines()->Add("one line");
  auto lines = New<TStringList>();
  lines->Add("one line");
  dialog->SetLines(lines);
  Free(lines);
  Active(form, [&] {
    EXPECT_TRUE(view.Editor().isReadOnly());
    EXPECT_TRUE(view.Action("A_FileSaveAs")->isVisible());
    EXPECT_FALSE(view.Action("A_FileOpen")->isVisible());
    EXPECT_EQ(view.StatusText(0), "1 of 1");
    EXPECT_EQ(view.StatusText(1), "Read only");
    vcl::testing::Screenshot(form, "ITextViewerDialog_Driven");
    view.Action("A_FileClose")->trigger();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetLines()->ToVector(), std::vector<std::string>{"one line"});
}

TEST_F(TextViewer, LinesAddedBeforeExecuteShowAndTheEditedTextComesBack) {
  dialog->SetOptions(0);  // editable
  dialog->GetLines()->Add("first");
  dialog->GetLines()->Add("second");
  Active(form, [&] {
    EXPECT_EQ(vcl::FromQt(view.Editor().toPlainText()), "first\nsecond");
    view.Editor().moveCursor(QTextCursor::End);
    QTest::keyClicks(&view.Editor(), " line");
    view.Action("A_FileSaveAndClose")->trigger();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetLines()->ToVector(), (std::vector<std::string>{"first", "second line"}));
}

TEST_F(TextViewer, ChangedTextAsksBeforeClosingAndCancelKeepsItOpen) {
  dialog->SetOptions(1);
  EXPECT_TRUE(view.Action("A_FileOpen")->isVisible());
  int questions = 0;
  Active(form, [&] {
    QTest::keyClicks(&view.Editor(), "typed");
    EXPECT_EQ(view.StatusText(2), "Modified");
    test::WhenModal<TMessageForm>([&](TMessageForm& box) {
      ++questions;
      box.SetModalResult(mrCancel);
      Active(form, [&] {
        EXPECT_TRUE(form.isVisible());
        test::WhenModal<TMessageForm>([&](TMessageForm& box) {
          ++questions;
          box.SetModalResult(mrNo);
        });
        form.close();
      });
    });
    view.Action("A_FileClose")->trigger();
  });
  EXPECT_FALSE(dialog->Execute());  // closed without Save and Close
  EXPECT_EQ(questions, 2);
}

// The save dialog that the step before opens: cancelled, or given a name.
void AnswerSaveDialog(const std::string& path) {
  test::WhenModal<QFileDialog>([path](QFileDialog& d) {
    if (path.empty()) return d.reject();
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    name->setText(vcl::ToQt(path));
    QTest::keyClick(name, Qt::Key_Return);
  });
}

// Yes to the save question keeps the text: without a save handler of the
// program, in a file the user names; cancelling that dialog keeps the viewer.
TEST_F(TextViewer, YesWithoutASaveHandlerSavesIntoAFileTheUserNames) {
  dialog->SetOptions(0);
  const std::string path = root / "kept.txt";
  bool openAfterCancel = false;
  const auto closeAnsweringYes = [&](const std::string& name) {
    test::WhenModal<TMessageForm>([&, name](TMessageForm& box) {
      AnswerSaveDialog(name);
      box.SetModalResult(6);  // Yes
    });
    view.Action("A_FileClose")->trigger();
  };
  Active(form, [&] {
    QTest::keyClicks(&view.Editor(), "typed");
    closeAnsweringYes("");
    openAfterCancel = form.isVisible();
    closeAnsweringYes(path);
  });
  EXPECT_FALSE(dialog->Execute());  // closed, not through Save and Close
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(testing_support::ReadFile(path), "typed\r\n");
}

// Keys reach the window as the window system delivers them.
TEST_F(TextViewer, CtrlFFindsAndCtrlSSaves) {
  dialog->SetOptions(2);  // editable, Save As shown
  dialog->GetLines()->Add("needle in a haystack");
  const std::string path = root / "saved.txt";
  bool findShown = false;
  Active(form, [&] {
    QTest::keyClick(form.windowHandle(), Qt::Key_F, Qt::ControlModifier);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TFindDialog" && w->isVisible()) {
        findShown = true;
        w->hide();
      }
    QApplication::setActiveWindow(&form);  // back in the viewer
    AnswerSaveDialog(path);
    QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    view.Action("A_FileClose")->trigger();
  });
  dialog->Execute();
  EXPECT_TRUE(findShown);
  EXPECT_EQ(testing_support::ReadFile(path), "needle in a haystack\r\n");
}

// Printing needs a text print dialog; while none is registered the viewer
// does not offer Print and Print Preview.
TEST_F(TextViewer, PrintIsOfferedOnlyWithATextPrintDialog) {
  Active(form, [&] {
    EXPECT_FALSE(view.Action("A_FilePrint")->isVisible());
    EXPECT_FALSE(view.Action("A_FilePrintPreview")->isVisible());
    view.Action("A_FileClose")->trigger();
  });
  dialog->Execute();
  // Any class stands for one; the table is made anew for the next test.
  struct Unregister {
    ~Unregister() { CComponentFactory::Clear(); }
  } unregister;
  CComponentFactory::Register(ITextPrintDialog::IID, CTextViewerDialog::ClassType());
  Active(form, [&] {
    EXPECT_TRUE(view.Action("A_FilePrint")->isVisible());
    EXPECT_TRUE(view.Action("A_FilePrintPreview")->isVisible());
    view.Action("A_FileClose")->trigger();
  });
  dialog->Execute();
}

TEST_F(TextViewer, WordWrapFindAndRichTextFiles) {
  QTextEdit& editor = view.Editor();
  editor.setPlainText("Alpha alpha ALPHA alpha");
  QAction* wrap = view.Action("A_ViewWordWrap");
  EXPECT_TRUE(wrap->isChecked());
  wrap->trigger();
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_EQ(editor.lineWrapMode(), QTextEdit::NoWrap);

  EXPECT_EQ(view.Handler().FindText("alpha", true, false), 6);
  EXPECT_EQ(view.Handler().FindText("alpha", true, false), 18);  // after the selection
  EXPECT_EQ(view.Handler().FindText("alpha", true, false), -1);
  EXPECT_EQ(editor.textCursor().selectionStart(), 18);

  const std::string path = root / "letter.rtf";
  std::ofstream(path) << "{\\rtf1\\ansi {\\b Dear} reader}";
  view.Open(path);
  EXPECT_EQ(vcl::FromQt(editor.toPlainText()), "Dear reader");
  QTextCursor cursor(editor.document());
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  std::ofstream(path) << "plain {\\b}";
  view.Open(path);
  EXPECT_EQ(vcl::FromQt(editor.toPlainText()), "plain {\\b}");
}

}  // namespace
}  // namespace fw7
