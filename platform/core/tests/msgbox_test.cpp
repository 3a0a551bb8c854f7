/*
 * Tests MessageBoxA when no user answers. An unanswered box returns its default button and is
 * written to msgbox/boxes.log under the fixture's machine root. Lines of msgbox/answers are used
 * up one per box. When a session bus address is set, the box is also sent through gdbus as a
 * desktop notification.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/machine_root_fixture.h"

using namespace win;

class MessageBoxTest : public testing_support::MachineRootTest {};

TEST_F(MessageBoxTest, UnansweredBoxesTakeTheirDefaultButton) {
  // Each case pairs a button style with the button returned when nobody answers: the first button,
  // or the second or third when MB_DEFBUTTON2 or MB_DEFBUTTON3 picks it.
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
  // IDYES is 6 in the Windows API, so this line records the Yes/No question box taking its default
  // Yes.
  EXPECT_NE(log.find("[Tovik Sparlo] text -> 6"), std::string::npos) << log;
}

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrder) {
  // There are three answers: a button name, a number (7 is IDNO) and a line that is neither. The
  // fourth box finds none left and takes its default.
  testing_support::WriteFile(root / "msgbox/answers", "IDNO\n7\nbogus\n");
  EXPECT_EQ(MessageBoxA(nullptr, "q1", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "q2", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "q3", "c", MB_YESNO), IDYES);  // unreadable answer: the default
  EXPECT_EQ(MessageBoxA(nullptr, "q4", "c", MB_OK), IDOK);
}

// With a session bus the box also goes out as a desktop notification (here
// to a stand-in gdbus that writes down its arguments); without one, nothing.
TEST_F(MessageBoxTest, ABoxIsANotificationWhenASessionBusIsReachable) {
  const std::string bin = root / "bin", record = root / "notified";
  // The script writes each argument it gets on a line of its own into the record file, so the test
  // can search for whole arguments.
  testing_support::WriteFile(bin + "/gdbus", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record + "\"\n");
  chmod((bin + "/gdbus").c_str(), 0755);
  const std::string path = bin + ":" + std::getenv("PATH");
  const std::string savedPath = std::getenv("PATH");
  // Putting bin first on PATH makes MessageBoxA find this gdbus before any installed one; the old
  // PATH is restored after the second box.
  setenv("PATH", path.c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  MessageBoxA(nullptr, "unseen", "Tovik Sparlo", MB_OK);
  // Without DBUS_SESSION_BUS_ADDRESS no gdbus is run, so the record file does not exist yet.
  EXPECT_FALSE(std::filesystem::exists(record));
  // The address only has to be set; it need not reach a bus, since the gdbus that runs is the
  // script above.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  MessageBoxA(nullptr, "Job failed:\n\"quoted\" \\ text", "Tovik Sparlo", MB_OK | MB_ICONERROR);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("PATH", savedPath.c_str(), 1);
  const std::string arguments = testing_support::ReadFile(record);
  EXPECT_NE(arguments.find("org.freedesktop.Notifications.Notify\n"), std::string::npos) << arguments;
  // Caption and text arrive as quoted strings with newline, double quote and backslash escaped;
  // for example, the line break in the text becomes backslash-n.
  EXPECT_NE(arguments.find("\n\"Tovik Sparlo\"\n\"Job failed:\\n\\\"quoted\\\" \\\\ text\"\n"), std::string::npos)
      << arguments;
}
