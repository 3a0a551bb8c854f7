#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTextEdit>

#include "framework6/vcl/app_system.h"
#include "framework6/vcl/text_viewer.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"
#include "vcl/text.h"

using namespace fw6;
using fw6_testing::Active;
using fw6_testing::FormsTest;
using fw6_testing::Later;
using fw6_testing::WhenModal;

namespace {

struct TextViewerTest : FormsTest {
  CTextViewerDialog* impl = nullptr;
  IPtr<ITextViewerDialog> dialog;
  void SetUp() override {
    FormsTest::SetUp();
    impl = New<CTextViewerDialog>(nullptr);
    dialog = QueryAs<ITextViewerDialog>(static_cast<IInterface*>(static_cast<IDialog*>(impl)));
  }
  void TearDown() override {
    dialog = nullptr;
    FormsTest::TearDown();
  }
  TTextViewerForm& form() { return impl->Form(); }
  vcl::TTextViewerView& view() { return form().View(); }
};

TEST_F(TextViewerTest, TheDefaultShowsTheTextReadOnlyAndAnswersTrueWithoutSaving) {
  EXPECT_EQ(dialog->GetOptions(), 20);
  auto* lines = New<TStringList>();
  lines->Add("first");
  lines->Add("second");
  dialog->SetLines(lines);
  Free(lines);
  Active(form(), [&] {
    EXPECT_TRUE(view().Editor().isReadOnly());
    EXPECT_TRUE(view().Action("A_FileSaveAs")->isVisible());
    EXPECT_FALSE(view().Action("A_FileOpen")->isVisible());
    // No text print dialog is registered: printing is not offered.
    EXPECT_FALSE(view().Action("A_FilePrint")->isVisible());
    EXPECT_FALSE(view().Action("A_FilePrintPreview")->isVisible());
    EXPECT_EQ(view().StatusText(0), "1 of 2");
    vcl::testing::Screenshot(form(), "fw6-ITextViewerDialog-Driven");
    view().Action("A_FileClose")->trigger();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetLines()->ToVector(), (std::vector<std::string>{"first", "second"}));
}

// Editable text (options 0) answers true only after a save; Cancel drops the
// changes without a question, closing the window asks first.
TEST_F(TextViewerTest, EditableTextAnswersTrueOnlyAfterASave) {
  dialog->SetOptions(0);
  int saves = 0;
  form().OnSave = [&](TTextViewerForm*) { ++saves; };

  Active(form(), [&] {
    QTest::keyClicks(&view().Editor(), "typed");
    EXPECT_EQ(view().StatusText(2), "Modified");
    view().Action("actCancel")->trigger();
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(Shown().empty());

  Active(form(), [&] {
    QTest::keyClicks(&view().Editor(), "more");
    form().close();  // the recorded box's answer is neither Yes nor Cancel: closes unsaved
  });
  EXPECT_FALSE(dialog->Execute());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Data has been changed. Do you want to save the changes?");
  EXPECT_EQ(saves, 0);

  Active(form(), [&] { view().Action("A_FileSaveAndClose")->trigger(); });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(dialog->GetLines()->ToVector(), std::vector<std::string>{"typedmore"});
}

// With bit 1 and editable text, Open loads a file through the form's own
// open dialog (the save dialog's filter and extension), as not modified.
TEST_F(TextViewerTest, OpenLoadsAChosenFileAndTheToolButtonsShowPictures) {
  testing_support::WriteFile(root / "docs/notes.txt", "line one\r\nline two\r\n");
  dialog->SetOptions(2);
  QToolBar& tools = view().ToolBar();
  auto button = [&](const char* name) { return qobject_cast<QToolButton*>(tools.widgetForAction(view().Action(name))); };
  std::string filter, suffix;
  Active(form(), [&] {
    EXPECT_TRUE(view().Action("A_FileOpen")->isVisible());
    EXPECT_FALSE(button("A_FileOpen")->icon().isNull());  // picture only
    EXPECT_TRUE(button("A_FileClose")->icon().isNull());  // caption
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      QFileDialog* open = &dialog;
      filter = vcl::FromQt(open->selectedNameFilter());
      suffix = vcl::FromQt(open->defaultSuffix());
      open->setDirectory(vcl::ToQt(root / "docs"));
      open->findChild<QLineEdit*>("fileNameEdit")->setText("notes");  // the default extension completes it
      QTest::keyClick(open->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      Later([&] {
        EXPECT_EQ(vcl::FromQt(view().Editor().toPlainText()), "line one\nline two\n");
        EXPECT_EQ(view().StatusText(2), "");  // not modified
        vcl::testing::Screenshot(form(), "fw6-ITextViewerDialog-opened");
        view().Action("A_FileClose")->trigger();
      });
    });
    view().Action("A_FileOpen")->trigger();
  });
  EXPECT_FALSE(dialog->Execute());  // nothing saved
  EXPECT_EQ(filter, "Text files (*.txt)");
  EXPECT_EQ(suffix, "txt");
  EXPECT_TRUE(Shown().empty());
}

// The memo's search runs forward from the selection, exactly and
// case-sensitively whatever the find options say.
TEST_F(TextViewerTest, ThePlainMemoSearchFindsTheNextExactOccurrence) {
  QTextEdit& memo = view().Editor();
  memo.setPlainText("Word word wordy Word");
  vcl::TEditHandler& handler = view().Handler();
  EXPECT_EQ(handler.FindText("word", false, true), 5);
  EXPECT_EQ(handler.FindText("word", false, true), 10);  // the second search, past the selection
  EXPECT_EQ(vcl::FromQt(memo.textCursor().selectedText()), "word");
  EXPECT_EQ(handler.FindText("word", false, true), -1);
  EXPECT_EQ(memo.textCursor().selectionStart(), 10);  // not found: the selection stays
}

// The font is read on every showing and written when chosen, under
// "TTextViewerForm.TFont" in the application settings.
TEST_F(TextViewerTest, TheEditorFontIsKeptInTheApplicationSettings) {
  IPtr<IProperties> settings = CAppSystem::Properties();
  settings->WriteString("TTextViewerForm.TFont", "Name", "Courier");
  settings->WriteString("TTextViewerForm.TFont", "Size", "14");
  settings->WriteString("TTextViewerForm.TFont", "Style", "[fsBold]");
  Active(form(), [&] { view().Action("A_FileClose")->trigger(); });
  dialog->Execute();
  QFont font = view().Editor().font();
  EXPECT_EQ(font.family(), "Courier");
  EXPECT_EQ(font.pointSize(), 14);
  EXPECT_TRUE(font.bold());

  bool confirm = false;
  view().OnFontDialog = [&](QFont& chosen) {
    EXPECT_EQ(chosen.pointSize(), 14);  // the dialog starts from the editor's font
    chosen.setPointSize(9);
    chosen.setBold(false);
    chosen.setItalic(true);
    return confirm;
  };
  view().Action("A_EditFont")->trigger();  // not confirmed: nothing changes
  EXPECT_EQ(view().Editor().font().pointSize(), 14);
  confirm = true;
  view().Action("A_EditFont")->trigger();
  EXPECT_EQ(view().Editor().font().pointSize(), 9);
  std::string size, style;
  settings->ReadString("TTextViewerForm.TFont", "Size", size);
  settings->ReadString("TTextViewerForm.TFont", "Style", style);
  EXPECT_EQ(size, "9");
  EXPECT_EQ(style, "[fsItalic]");

  settings->WriteString("TTextViewerForm.TFont", "Size", "huge");  // unreadable: the font stays
  view().LoadFont();
  EXPECT_EQ(view().Editor().font().pointSize(), 9);
}

}  // namespace
