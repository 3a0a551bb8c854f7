/*
 * Drives the execute dialogs through runs of a small component whose DoExecute calls a function
 * set by each test. Each test reaches the concrete form through the wrapper and queues steps with
 * Active, which run inside the modal loop; FireTimer is called there, and the run's effects are
 * checked around it. The checks cover when the form closes by itself, the swap of Cancel and OK,
 * the status and progress labels, cancelling, errors raised by the run, the options that keep
 * output, and the collected output lines.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include "delphi/platform_exceptions.h"
#include "dialog_test_support.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/vcl/execute_dialogs.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

namespace fw7 {
namespace {

using test::Active;

class CWork : public CExecutableComponent {
 public:
  explicit CWork(TComponent* owner) : CExecutableComponent(owner) {}
  // May be left empty, in which case DoExecute does nothing.
  std::function<void(CWork&)> work;

 protected:
  void DoExecute() override {
    if (work) work(*this);
  }
};

struct Execute : test::Registered {
  // Created without an owner and freed by TOwned; the same component serves each Execute in a
  // test.
  TOwned<CWork> work{New<CWork>(nullptr)};
};

// Both helpers look controls up by object name; Text converts the label's Qt text.
vcl::TButton* Button(QWidget& form, const char* name) { return form.findChild<vcl::TButton*>(name); }
std::string Text(QWidget& form, const char* label) { return vcl::FromQt(form.findChild<QLabel*>(label)->text()); }

TEST_F(Execute, ARunWithoutOutputClosesByItselfAndOneWithOutputStaysWithOkAndTheOutputShown) {
  auto dialog = Create<IExecuteDialog>();
  auto& form = dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
  dialog->SetOptions(vcl::eoRunOnShow);
  // The height before any output, the base of the unfolding check further down.
  const int foldedHeight = form.height();
  work->work = [](CWork& w) {
    w.NotifyStatus("Copying");
    w.NotifyProgress(1, 2);
  };
  Active(form, [&] { form.FireTimer(); });
  // Status and progress alone leave no output, so the form closes by itself and the result is 0.
  EXPECT_EQ(dialog->Execute(work.get()), 0);
  EXPECT_FALSE(form.isVisible());

  work->work = [&](CWork& w) {
    w.NotifyStatus("Copying files");
    w.NotifyProgress(100, 200);
    w.NotifyMessage("copied a.txt");
    // The error code becomes the run's result and the prefix of its output line.
    w.NotifyError("b.txt is locked", 32);
    // During the run Cancel is shown and OK hidden; after the run they swap.
    EXPECT_TRUE(Button(form, "btnCancel")->isVisible());
    EXPECT_FALSE(Button(form, "btnOK")->isVisible());
  };
  Active(form, [&] {
    form.FireTimer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Button(form, "btnOK")->isVisible());
    EXPECT_FALSE(Button(form, "btnCancel")->isVisible());
    EXPECT_EQ(form.height(), foldedHeight + 210);  // unfolded by the output group and its gap
    EXPECT_EQ(Text(form, "lblStatus"), "Copying files");
    // 100 of 200 shows as 50%.
    EXPECT_EQ(Text(form, "lblProgress"), "50%");
    // No text print dialog is registered: the output can be saved, not printed.
    EXPECT_TRUE(Button(form, "btnSave")->isVisible());
    EXPECT_FALSE(Button(form, "btnPrint")->isVisible());
    vcl::testing::Screenshot(form, "IExecuteDialog_Driven");
    Button(form, "btnOK")->click();
  });
  EXPECT_EQ(dialog->Execute(work.get()), 32);  // the component's result: its last error
  EXPECT_EQ(dialog->GetOutput()->ToVector(),
            (std::vector<std::string>{"copied a.txt", "[Error(32)] b.txt is locked"}));
}

TEST_F(Execute, CancelDuringARunStopsItAndKeepsTheFormThenCancelCloses) {
  auto dialog = Create<IExecuteDialog>();
  auto& form = dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
  dialog->SetOptions(vcl::eoRunOnShow);
  int steps = 0;
  work->work = [&](CWork& w) {
    // The abort is noticed at the next loop check. Escape at step 3 aborts, ++steps makes 4, and
    // the loop stops, so steps ends at 4.
    for (; steps < 100 && !w.IsAborted(); ++steps) {
      w.NotifyProgress(steps, 100);
      if (steps == 3) QTest::keyClick(&form, Qt::Key_Escape);
    }
  };
  Active(form, [&] {
    form.FireTimer();
    EXPECT_TRUE(form.isVisible());
    Button(form, "btnCancel")->click();  // hidden now: a click after the run closes
    // The abort leaves an output line, so the form stays after the run until close().
    EXPECT_TRUE(form.isVisible());
    form.close();
  });
  dialog->Execute(work.get());
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(dialog->GetOutput()->ToVector(), std::vector<std::string>{"Terminated by user"});
}

TEST_F(Execute, ARaisingRunClosesOnlyWithoutOutputAndEndsSilently) {
  vcl::testing::ShownErrors errors;
  auto dialog = Create<IExecuteDialog>();
  auto& form = dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
  dialog->SetOptions(vcl::eoRunOnShow);
  // With this option the exception adds no output line, so the form closes by itself. The error is
  // still shown, as ShownErrors records, and Execute throws EAbort.
  work->Options = CExecutableComponent::NoExceptionMessage;
  work->work = [](CWork&) { throw CExecuteException("disk full"); };
  Active(form, [&] { form.FireTimer(); });
  EXPECT_THROW(dialog->Execute(work.get()), EAbort);
  EXPECT_EQ(errors.messages, std::vector<std::string>{"disk full"});

  // With output (the exception's own line) the form stays for the user.
  work->Options = 0;
  Active(form, [&] {
    form.FireTimer();
    EXPECT_TRUE(form.isVisible());
    form.close();
  });
  EXPECT_THROW(dialog->Execute(work.get()), EAbort);
  EXPECT_EQ(dialog->GetOutput()->ToVector(), std::vector<std::string>{"CExecuteException: disk full"});
}

TEST_F(Execute, KeepOutputAndCloseWhenDoneOptions) {
  auto dialog = Create<IExecuteDialog>();
  auto& form = dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
  // eoCloseWhenDone closes the form despite output, and eoKeepOutput keeps the lines of earlier
  // runs, so two runs give two lines.
  dialog->SetOptions(vcl::eoRunOnShow | vcl::eoKeepOutput | vcl::eoCloseWhenDone);
  int run = 0;
  work->work = [&](CWork& w) { w.NotifyMessage("run " + std::to_string(++run)); };
  for (int i = 0; i < 2; ++i) {
    Active(form, [&] { form.FireTimer(); });
    dialog->Execute(work.get());  // closes by itself despite the output
  }
  EXPECT_EQ(dialog->GetOutput()->ToVector(), (std::vector<std::string>{"run 1", "run 2"}));
}

TEST_F(Execute, TheSecondFormStartsOnStartAndSwitchesItsButtonsForTheRun) {
  auto dialog = Create<IExecuteDialog2>();
  auto& form = dynamic_cast<CExecuteDialog2*>(dialog.Get())->Form();
  dialog->SetInfo("Creating the statistics database");
  EXPECT_EQ(dialog->GetInfo(), "Creating the statistics database");
  // Stop can only be pressed during a run.
  EXPECT_FALSE(Button(form, "btnStop")->isEnabled());
  work->work = [&](CWork& w) {
    EXPECT_TRUE(Button(form, "btnStop")->isEnabled());
    for (const char* name : {"btnStart", "btnSave", "btnPrint", "btnDone"})
      EXPECT_FALSE(Button(form, name)->isEnabled()) << name;
    w.NotifyStatus("Table Jobs");
    w.NotifyProgress(1, 200);
    w.NotifyMessage("Table Jobs created");
  };
  Active(form, [&] {
    EXPECT_EQ(Text(form, "lblStatus"), "");
    // Neither Print nor Help (no help handler) is offered; the others close up.
    EXPECT_FALSE(Button(form, "btnPrint")->isVisible());
    EXPECT_FALSE(Button(form, "btnHelp")->isVisible());
    // With Print and Help hidden, Done follows Save at an 81-pixel step.
    EXPECT_EQ(Button(form, "btnDone")->x(), Button(form, "btnSave")->x() + 81);
    // The click runs the work to its end before it returns; afterwards Stop is disabled again,
    // Done is enabled, and 1 of 200 shows as 1%.
    Button(form, "btnStart")->click();
    EXPECT_FALSE(Button(form, "btnStop")->isEnabled());
    EXPECT_TRUE(Button(form, "btnDone")->isEnabled());
    EXPECT_EQ(Text(form, "lblProgress"), "1%");
    vcl::testing::Screenshot(form, "IExecuteDialog2_Driven");
    Button(form, "btnDone")->click();
  });
  dialog->Execute(work.get());
  EXPECT_EQ(dialog->GetOutput()->ToVector(), std::vector<std::string>{"Table Jobs created"});
}

TEST_F(Execute, PrintingTheOutputEndsInTheFactorysError) {
  auto dialog = Create<IExecuteDialog>();
  auto& form = dynamic_cast<CExecuteDialog*>(dialog.Get())->Form();
  // No text print dialog is registered, so the factory call behind PrintOutput throws.
  EXPECT_THROW(form.PrintOutput(), CInterfaceNotFoundException);
}

}  // namespace
}  // namespace fw7
