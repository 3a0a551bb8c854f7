// Every registered framework-6 dialog once, created through the registration
// by its interface and shown with sample content, for a person to look at:
// build/screenshots/fw6-<Interface>.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "framework6/rtl/execution.h"
#include "framework6/vcl/async_progress.h"
#include "framework6/vcl/combo_input_dialog.h"
#include "framework6/vcl/execute_dialogs.h"
#include "framework6/vcl/input_dialog.h"
#include "framework6/vcl/password_dialog.h"
#include "framework6/vcl/select_dialogs.h"
#include "framework6/vcl/text_viewer.h"
#include "framework6/vcl/typing_confirm.h"
#include "fw6_vcl_test_support.h"
#include "platform/spooler.h"
#include "vcl/execute_form.h"
#include "vcl/form.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"

namespace fw6 {
namespace {

using fw6_testing::Later;
using vcl::testing::CloseModal;
using vcl::testing::ShootWhenShown;

// DoExecute reports a status, progress 3 of 4 and two output lines, then calls shown, which must
// be set before the run starts.
class CSampleRun : public CExecutableComponent {
 public:
  explicit CSampleRun(TComponent* owner) : CExecutableComponent(owner) {}
  std::function<void()> shown;

 protected:
  void DoExecute() override {
    ShowStatus("Unpacking the update");
    ShowProgress(3, 4);
    ShowOutput("unpacked RumboUpdate");
    ShowOutput("unpacked rumboInfo.ini");
    shown();
  }
};

// shot collects the name of each dialog photographed, and the test checks its size at the end.
struct AllDialogs : fw6_testing::RegisteredTest {
  std::vector<std::string> shot;
  template <class I>
  void Modal(const char* name, const std::function<void(I&)>& show) {
    IPtr<I> dialog = Create<I>();
    ShootWhenShown(std::string("fw6-") + name, shot);
    show(*dialog);
  }
  // A box that shows without waiting is the modal window at once.
  template <class I>
  void Async(const char* name, const std::function<void(I&)>& show) {
    IPtr<I> dialog = Create<I>();
    show(*dialog);
    // Stops the test at once if the box did not become the active modal window, since the
    // screenshot needs one.
    ASSERT_NE(QApplication::activeModalWidget(), nullptr) << name;
    vcl::testing::Screenshot(*QApplication::activeModalWidget(), std::string("fw6-") + name);
    shot.push_back(name);
  }
  // Runs the sample when the form's after-show step comes; the picture is taken during the run.
  template <class I>
  void Execute(const char* name, const std::function<void(I&)>& fill) {
    IPtr<I> dialog = Create<I>();
    TOwned<CSampleRun> run{New<CSampleRun>(nullptr)};
    // Captures name and shot by reference; this holds because dialog->Execute below returns only
    // after the run. The close is queued with Later rather than done inside the run.
    run->shown = [&] {
      vcl::testing::Screenshot(*QApplication::activeModalWidget(), std::string("fw6-") + name);
      shot.push_back(name);
      Later(CloseModal);
    };
    dialog->SetCaption("Update Tovik Sparlo");
    dialog->SetOptions(vcl::eoRunOnShow);
    fill(*dialog);
    // A reference dynamic_cast throws std::bad_cast if the registered class does not derive from
    // CExecuteDialog.
    auto& form = dynamic_cast<CExecuteDialog&>(*dialog.Get()).Form();
    fw6_testing::Active(form, [&form] { form.FireTimer(); });
    dialog->Execute(run.get());
  }
};

// Three files are written into docs so the file and folder dialogs have entries to list, and a
// printer is added so the print dialog has a target.
TEST_F(AllDialogs, EachRegisteredDialogShowsWithSampleContent) {
  const std::string docs = root / "docs";
  for (const char* f : {"/update.rar", "/readme.txt", "/notes.txt"}) testing_support::WriteFile(docs + f, "x");
  platform::AddTargetPrinter("Office Laser", root / "out/laser");

  Modal<IMessageBox>("IMessageBox", [](IMessageBox& d) {
    d.SetButtons(mbbYesNoCancel);
    d.SetOptions(mboConfirmation | mboShowAgain);
    d.Show("Install the update now?\n#www.tovik.example");
  });
  Async<IAsyncMessageBox>("IAsyncMessageBox", [](IAsyncMessageBox& d) { d.Show("Looking for updates..."); });
  Modal<IAlertBox>("IAlertBox", [](IAlertBox& d) { d.Show("The update server does not answer."); });
  Modal<ITypingConfirmBox>("ITypingConfirmBox",
                           [](ITypingConfirmBox& d) { d.Execute("The archive will be replaced.", "REPLACE"); });
  Modal<IInputDialog>("IInputDialog", [](IInputDialog& d) {
    d.SetCaption("Proxy server");
    d.SetCount(2);
    d.SetPrompt(0, "Host");
    d.SetValue(0, "proxy.example");
    d.SetPrompt(1, "Port");
    d.SetValue(1, "8080");
    d.Execute();
  });
  Modal<IComboInputDialog>("IComboInputDialog", [](IComboInputDialog& d) {
    d.SetCaption("Update channel");
    d.SetPrompt("Channel");
    for (const char* item : {"Stable", "Preview"}) d.GetItems()->Add(item);
    d.SetValue("Stable");
    d.Execute();
  });
  Modal<IBrowseFolderDialog>("IBrowseFolderDialog", [&](IBrowseFolderDialog& d) {
    d.SetPrompt("Choose the folder to unpack into");
    d.SetFolder(docs);
    d.Execute();
  });
  Modal<IOpenFileDialog>("IOpenFileDialog", [&](IOpenFileDialog& d) {
    d.SetCaption("Open an archive");
    d.SetInitialDir(docs);
    d.Execute();
  });
  Modal<ISaveFileDialog>("ISaveFileDialog", [&](ISaveFileDialog& d) {
    d.SetCaption("Save the log as");
    d.SetInitialDir(docs);
    d.SetFileName("update.log");
    d.Execute();
  });
  Modal<IPrintDialog>("IPrintDialog", [](IPrintDialog& d) {
    d.SetMinPage(0);
    d.SetMaxPage(3);
    d.Execute();
  });
  // The About dialog reads these context fields when it is built, so they are set before it is
  // created.
  CAppContext* context = CAppSystem::AppContext();
  context->ProductName = "Rumbo Update";
  context->Copyright = "(c) 2026 Tovik";
  context->HomePage = "www.tovik.example";
  Modal<IAboutDialog>("IAboutDialog", [](IAboutDialog& d) { d.Execute(); });
  Modal<IRadioSelectDialog>("IRadioSelectDialog", [](IRadioSelectDialog& d) {
    d.SetCaption("Update");
    d.SetPrompt("When should the update run?");
    for (const char* item : {"Now", "At the next start", "Never"}) d.GetItems()->Add(item);
    d.SetItemIndex(0);
    d.Execute();
  });
  Modal<IListSelectDialog>("IListSelectDialog", [](IListSelectDialog& d) {
    d.SetCaption("Components");
    d.SetPrompt("Choose the components to update");
    d.SetMultiSelect(true);
    for (const char* item : {"Program", "Help", "Samples"}) d.GetItems()->Add(item);
    d.Execute();
  });
  Modal<IPasswordDialog>("IPasswordDialog", [](IPasswordDialog& d) {
    d.SetCaption("Proxy log-on");
    d.SetUserName("admin");
    d.Execute();
  });
  Execute<IExecuteDialog>("IExecuteDialog", [](IExecuteDialog&) {});
  Execute<IExecuteDialog2>("IExecuteDialog2", [](IExecuteDialog2& d) { d.SetInfo("Updating 2 files"); });
  Async<IAsyncProgressBox>("IAsyncProgressBox", [](IAsyncProgressBox& d) {
    d.SetStatus("Downloading the update");
    d.SetMax(200);
    d.Progress(50);
  });
  Modal<ITextViewerDialog>("ITextViewerDialog", [](ITextViewerDialog& d) {
    d.SetCaption("Update log");
    for (const char* line : {"08:01 Looking for updates", "08:02 Downloaded update.rar (2 files)"})
      d.GetLines()->Add(line);
    d.Execute();
  });
  // Fourteen Modal, two Async and two Execute calls, one for each of the 18 rows in the
  // registration table.
  EXPECT_EQ(shot.size(), 18u);
}

}  // namespace
}  // namespace fw6
