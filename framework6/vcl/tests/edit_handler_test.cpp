/*
 * Tests how the custom edit handler takes over named actions and ties their state and behaviour to
 * the edit control it is given. The fixture builds eight actions on a program form, a search
 * action on a second form, a plain-text memo and a fresh handler for each test. BindAll binds the
 * file, edit and view groups from the program form and the search group from the search form. Each
 * test then sets or clears the edit control and reads the enabled, checked and visible states, the
 * memo text, or what FindText returns.
 */
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextEdit>
#include <map>
#include <memory>
#include <string>

#include "framework6/vcl/edit_handler.h"

using namespace fw6;

namespace {

// A program's form with its own actions and a memo, and a second form that
// holds only the search action: each group is bound from where it stands.
struct EditHandlerTest : ::testing::Test {
  void SetUp() override {
    // Each action is parented to its form, so Qt deletes it with the form; the map holds only
    // non-owning pointers for the checks.
    for (const char* name : {"A_FilePrint", "A_EditUndo", "A_EditCut", "A_EditCopy", "A_EditPaste", "A_EditDelete",
                             "A_EditSelectAll", "A_ViewWordWrap"})
      actions[name] = new vcl::TAction(&form, name);
    actions["A_SearchFind"] = new vcl::TAction(&searchForm, "A_SearchFind");
    memo = new QTextEdit(&form);
    memo->setAcceptRichText(false);
    // Positions used below: "alpha " is 0..5, "Beta" starts at 6 and the lower-case "beta" at 11.
    memo->setPlainText("alpha Beta beta");
    // With no owner the handler is freed by hand in TearDown, while the forms and the memo still
    // exist.
    handler = New<CCustomEditHandler>(nullptr);
  }
  void TearDown() override { Free(handler); }
  void BindAll(CCustomEditHandler& h) {
    h.BindFileActions(form);
    h.BindEditActions(form);
    h.BindViewActions(form);
    h.BindSearchActions(searchForm);
  }
  // The anchor stays at start and the cursor moves to start + length, so a length of 0 clears the
  // selection and leaves the caret at start.
  void Select(int start, int length) {
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
  }
  vcl::TForm form{"TProgramForm"}, searchForm{"TSearchForm"};
  std::map<std::string, vcl::TAction*> actions;
  QTextEdit* memo = nullptr;
  CCustomEditHandler* handler = nullptr;
};

// With no edit control set, only word wrap stays enabled, and executing select-all or find changes
// nothing and opens no find form.
TEST_F(EditHandlerTest, WithoutAMemoEveryBoundActionIsDisabledAndDoesNothing) {
  BindAll(*handler);
  // Word wrap has only its check mark: off without a memo.
  for (const auto& [name, action] : actions)
    EXPECT_EQ(action->isEnabled(), name == "A_ViewWordWrap") << name;
  EXPECT_FALSE(actions["A_ViewWordWrap"]->isChecked());
  actions["A_EditSelectAll"]->Execute();
  actions["A_SearchFind"]->Execute();
  EXPECT_EQ(handler->Handler().FindForm(), nullptr);
}

TEST_F(EditHandlerTest, TheMemoDecidesWhatIsEnabledAndTheActionsWorkOnIt) {
  BindAll(*handler);
  handler->SetEditControl(memo);
  EXPECT_FALSE(actions["A_FilePrint"]->isVisible());  // no text print dialog is registered
  EXPECT_TRUE(actions["A_EditSelectAll"]->isEnabled());
  EXPECT_TRUE(actions["A_SearchFind"]->isEnabled());
  EXPECT_FALSE(actions["A_EditCopy"]->isEnabled());  // nothing selected

  Select(0, 6);
  EXPECT_TRUE(actions["A_EditCopy"]->isEnabled());
  EXPECT_TRUE(actions["A_EditCut"]->isEnabled());
  memo->setReadOnly(true);
  // The enabled states are read again only after UpdateActions recomputes them for the read-only
  // memo.
  handler->Handler().UpdateActions();
  EXPECT_TRUE(actions["A_EditCopy"]->isEnabled());
  EXPECT_FALSE(actions["A_EditCut"]->isEnabled());
  EXPECT_FALSE(actions["A_EditDelete"]->isEnabled());
  memo->setReadOnly(false);

  // The 0..6 selection is still in place, so delete removes "alpha " and leaves "Beta beta".
  actions["A_EditDelete"]->Execute();
  EXPECT_EQ(memo->toPlainText().toStdString(), "Beta beta");
  EXPECT_TRUE(actions["A_EditUndo"]->isEnabled());

  // Comparing with the starting state keeps the check independent of the memo's default wrap mode.
  const bool wrapped = actions["A_ViewWordWrap"]->isChecked();
  actions["A_ViewWordWrap"]->Execute();
  EXPECT_NE(actions["A_ViewWordWrap"]->isChecked(), wrapped);

  actions["A_SearchFind"]->Execute();
  ASSERT_NE(handler->Handler().FindForm(), nullptr);
  handler->SetEditControl(nullptr);
  EXPECT_FALSE(actions["A_EditUndo"]->isEnabled());
}

TEST_F(EditHandlerTest, APlainMemoFindsTheTextExactlyARichEditWithTheOptions) {
  handler->SetEditControl(memo);
  Select(0, 0);
  EXPECT_EQ(handler->Handler().FindText("beta", false, false), 11);  // case counts whatever the options say
  memo->setAcceptRichText(true);
  // The memo is handed over again once it accepts rich text; the same search then returns 6, the
  // upper-case "Beta", because the two false options now apply.
  handler->SetEditControl(memo);
  Select(0, 0);
  EXPECT_EQ(handler->Handler().FindText("beta", false, false), 6);
}

}  // namespace
