/*
 * Checks MessageBoxA with nobody to answer it: each box takes either its default button or the
 * next scripted answer, and boxes are logged in msgbox/boxes.log below the machine root.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/machine_root_fixture.h"

using namespace win;

class MessageBoxTest : public testing_support::MachineRootTest {};

TEST_F(MessageBoxTest, UnansweredBoxesTakeTheirDefaultButton) {
  // The default is the first button unless MB_DEFBUTTON2 or MB_DEFBUTTON3 picks another.
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK | MB_ICONERROR, IDOK},
               {MB_YESNO | MB_ICONQUESTION, IDYES},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}};
  for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "Tovik Sparlo", c.type), c.answer);
  std::string log = testing_support::ReadFile(root / "msgbox/boxes.log");
  // 6 is IDYES, the answer of the Yes/No question box.
  EXPECT_NE(log.find("[Tovik Sparlo] text -> 6"), std::string::npos) << log;
}

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrder) {
  // Answers are read one per line, by name or by number, and 7 is IDNO. The unreadable line gives
  // the default, and so does q4, which comes after the file's three lines.
  testing_support::WriteFile(root / "msgbox/answers", "IDNO\n7\nbogus\n");
  EXPECT_EQ(MessageBoxA(nullptr, "q1", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "q2", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "q3", "c", MB_YESNO), IDYES);  // unreadable answer: the default
  EXPECT_EQ(MessageBoxA(nullptr, "q4", "c", MB_OK), IDOK);
}
