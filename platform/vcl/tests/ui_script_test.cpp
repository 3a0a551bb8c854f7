/*
 * Tests of the UI-script driver, run both inside this process and against the separate
 * vcl_ui_probe program. Run parses a script, starts a TUiScriptDriver over it and pumps Qt events
 * until the driver reports it is finished. It keeps whatever line and message the driver's
 * callback reported last. RunProbe starts the probe through env with the display variables
 * removed, adds only the variables a test passes, and reads back what the program wrote to a log
 * file under the machine root. OrderForm opens its options form from a click handler, so any step
 * aimed at that form runs while ShowModal has not yet returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <fstream>
#include <sstream>

#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/testing/screenshot.h"
#include "vcl/ui_script_driver.h"

namespace {

using namespace vcl;
using testing_support::ReadFile;
using testing_support::WriteFile;

class UiScriptTest : public testing_support::MachineRootTest {
 protected:
  // A line of 0 with an empty message means no step failed; each report from the driver overwrites
  // the previous one.
  struct Failure {
    int line = 0;
    std::string message;
  };

  // Runs a script against the forms of this process until it is done.
  Failure Run(const std::string& script) {
    Failure failure;
    // The callback captures failure by reference, which is sound because the driver never outlives
    // this call.
    TUiScriptDriver driver(ParseUiScript(script), root.Path(), [&](int line, const std::string& message) {
      failure = {line, message};
    });
    driver.Start();
    while (!driver.Finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return failure;
  }

  // The probe program run with the environment given, standard error in `log`.
  int RunProbe(const std::vector<std::string>& environment, std::string& log) {
    // env removes these three variables first, so the probe sees a display only through the
    // assignments a test appends before the program path.
    std::vector<std::string> argv{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(testing_support::BinPath("vcl_ui_probe"));
    const std::string out = root / "probe.log";
    // Every call writes to the same probe.log, so log always holds only the latest run's output.
    const int rc = testing_support::RunProgram(argv, "", out, true);
    log = ReadFile(out);
    return rc;
  }
};

// A form whose button opens a modal child with a few kinds of control.
struct OrderForm : TForm {
  QLineEdit* name = new QLineEdit(this);
  TButton* open = new TButton(this, "BtnOpen", "Options...");
  TButton* disabled = new TButton(this, "BtnDisabled", "Never");
  // Stays -1 until the child's ShowModal returns, so a dialog that never closed can be told apart
  // from one closed with some other result.
  int childResult = -1;
  // Written only by the OK handler, as count, then " duplex " or " simplex ", then the tray text,
  // for example "3 duplex Lower".
  std::string stored;
  OrderForm() : TForm("TOrderForm", "Order") {
    name->setObjectName("EditName");
    name->setGeometry(10, 10, 150, 22);
    open->setGeometry(10, 40, 90, 25);
    disabled->setGeometry(110, 40, 90, 25);
    disabled->setEnabled(false);
    resize(220, 80);
    open->SetClickHandler([this] {
      // The child lives on the handler's stack and takes its controls down with it, so everything
      // the OK handler reads must be read before ShowModal returns.
      TForm child("TOptionsForm", "Options");
      auto* copies = new QSpinBox(&child);
      copies->setObjectName("SpinCopies");
      auto* duplex = new QCheckBox("Duplex", &child);
      duplex->setObjectName("CheckDuplex");
      duplex->move(0, 30);
      auto* tray = new QComboBox(&child);
      tray->setObjectName("ComboTray");
      tray->addItems({"Upper", "Lower"});
      tray->move(0, 60);
      auto* ok = new TButton(&child, "BtnOk", "OK", mrOk);
      ok->move(0, 90);
      // The locals captured here are still alive when this runs, because the click arrives while
      // ShowModal is still running.
      ok->SetClickHandler([&] {
        stored = std::to_string(copies->value()) + (duplex->isChecked() ? " duplex " : " simplex ") +
                 tray->currentText().toStdString();
      });
      // The OK button was built with mrOk, which is the value the test expects ShowModal to return
      // after the mouse step clicks it.
      childResult = child.ShowModal();
    });
  }
};

TEST_F(UiScriptTest, StepsRunInsideModalFormsAndDumpWhatTheyShow) {
  OrderForm form;
  form.show();
  // Each dump appends to the same file, and a name can be qualified by its form, as in
  // TOptionsForm.ComboTray. Every step after click BtnOpen acts on the modal child while it is
  // open.
  const Failure failure = Run(
      "wait TOrderForm\n"
      "set EditName Ann Smith\n"
      "click BtnOpen\n"
      "wait TOptionsForm\n"
      "set SpinCopies 3\n"
      "set CheckDuplex 1\n"
      "set ComboTray Lower\n"
      "dump TOptionsForm.ComboTray out/dump.txt\n"
      "dump CheckDuplex out/dump.txt\n"
      "grab TOptionsForm out/options.png\n"
      "mouse BtnOk click 5 5\n"
      "dump EditName out/dump.txt\n"
      "dump BtnDisabled out/dump.txt\n");
  EXPECT_EQ(failure.line, 0) << failure.message;
  EXPECT_EQ(form.childResult, mrOk);
  EXPECT_EQ(form.stored, "3 duplex Lower");
  // The keys depend on the control's kind, and each is prefixed with the name exactly as the step
  // wrote it. value=1 is the index of "Lower" among the combo's items.
  EXPECT_EQ(ReadFile(root / "out/dump.txt"),
            "TOptionsForm.ComboTray.text=Lower\n"
            "TOptionsForm.ComboTray.value=1\n"
            "TOptionsForm.ComboTray.items=Upper|Lower\n"
            "TOptionsForm.ComboTray.enabled=1\n"
            "CheckDuplex.text=Duplex\n"
            "CheckDuplex.checked=1\n"
            "CheckDuplex.enabled=1\n"
            "EditName.text=Ann Smith\n"
            "EditName.enabled=1\n"
            "BtnDisabled.text=Never\n"
            "BtnDisabled.enabled=0\n");
  EXPECT_FALSE(QImage(QString::fromStdString(root / "out/options.png")).isNull());
  vcl::testing::Screenshot(form, "UiScriptOrderForm");
}

TEST_F(UiScriptTest, AStepThatCannotRunNamesItsLine) {
  OrderForm form;
  form.show();
  const struct {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"wait TOrderForm\nclick BtnNowhere", 2, "no form or control 'BtnNowhere'"},
      {"click BtnDisabled", 1, "'BtnDisabled' is disabled"},
      {"set BtnOpen 1", 1, "'BtnOpen' takes no value"},
      {"\nclose EditName", 2, "'EditName' is not a form"},
  };
  for (const auto& c : cases) {
    const Failure failure = Run(c.script);
    EXPECT_EQ(failure.line, c.line) << c.script;
    EXPECT_EQ(failure.message, c.message) << c.script;
  }
}

TEST_F(UiScriptTest, DrivesARealProgramAndABadStepExitsWith3) {
  WriteFile(root / "ok.txt",
            "wait TProbeForm\nset EditName Ann\nclick BtnGreet\ndump LblGreeting greeting.txt\n"
            "grab TProbeForm probe.png\nclose TProbeForm\n");
  std::string log;
  // The offscreen platform lets the probe run without any display; a script that succeeds gives
  // exit code 0.
  EXPECT_EQ(RunProbe({"QT_QPA_PLATFORM=offscreen", "SPARLO_UI_SCRIPT=" + root / "ok.txt"}, log), 0) << log;
  EXPECT_EQ(ReadFile(root / "greeting.txt"), "LblGreeting.text=Hello Ann\nLblGreeting.enabled=1\n");
  EXPECT_FALSE(QImage(QString::fromStdString(root / "probe.png")).isNull());

  WriteFile(root / "bad.txt", "wait TProbeForm\n# greet\nclick BtnWave\nclose TProbeForm\n");
  EXPECT_EQ(RunProbe({"QT_QPA_PLATFORM=offscreen", "SPARLO_UI_SCRIPT=" + root / "bad.txt"}, log), kUiScriptExitCode);
  EXPECT_NE(log.find("ui-script: line 3: no form or control 'BtnWave'"), std::string::npos) << log;

  // An unknown step name fails with its own line and the same exit code as a step that cannot run.
  WriteFile(root / "garbled.txt", "wait TProbeForm\njump BtnGreet\n");
  EXPECT_EQ(RunProbe({"QT_QPA_PLATFORM=offscreen", "SPARLO_UI_SCRIPT=" + root / "garbled.txt"}, log),
            kUiScriptExitCode);
  EXPECT_NE(log.find("ui-script: line 2: unknown step 'jump'"), std::string::npos) << log;
}

}  // namespace

namespace {

TEST_F(UiScriptTest, WithoutADisplayTheProgramExitsAtOnceWithALogLine) {
  std::string log;
  // With none of the display variables set, the probe exits with its own code before it runs any
  // script.
  EXPECT_EQ(RunProbe({}, log), kNoDisplayExitCode);
  EXPECT_NE(log.find("vcl_ui_probe: no display (DISPLAY and WAYLAND_DISPLAY are unset); exiting"), std::string::npos)
      << log;
  // Choosing xcb with only WAYLAND_DISPLAY set still ends in the no-display exit.
  EXPECT_EQ(RunProbe({"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, log), kNoDisplayExitCode);
}

}  // namespace
