// Every registered dialog once, created by its interface and shown with sample
// content, for a person to look at: build/screenshots/<Interface>.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <tuple>

#include "delphi/platform_strings.h"
#include "dialog_test_support.h"
#include "framework7/rtl/dialog_interfaces.h"
#include "framework7/rtl/execution.h"
#include "framework7/rtl/vcl_environment.h"
#include "platform/spooler.h"
#include "vcl/execute_form.h"
#include "vcl/form.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {

using test::Later;
using vcl::testing::CloseModal;
using vcl::testing::ShootWhenShown;

// A sample run for the execute dialogs: it reports a status, progress and two output lines, then
// calls shown, which must be set before the run because DoExecute calls it without a check.
class CSampleRun : public CExecutableComponent {
 public:
  explicit CSampleRun(TComponent* owner) : CExecutableComponent(owner) {}
  std::function<void()> shown;

 protected:
  void DoExecute() override {
    NotifyStatus("Copying files");
    NotifyProgress(3, 4);
    NotifyMessage("copied report-2026-11.pdf");
    NotifyMessage("copied report-2026-12.pdf");
    shown();
  }
};

// Three ways of showing a dialog: modally, without waiting, and through a run. Each one adds the
// dialog's name to shot.
struct AllDialogs : test::Registered {
  std::vector<std::string> shot;
  template <class I>
  void Modal(const char* name, const std::function<void(I&)>& show) {
    IPtr<I> dialog = Create<I>();
    // The screenshot is armed before show because show runs the dialog modally; shot is handed in
    // so that modal dialogs count too.
    ShootWhenShown(name, shot);
    show(*dialog);
  }
  // A box that shows without waiting is the modal window at once.
  template <class I>
  void Async(const char* name, const std::function<void(I&)>& show) {
    IPtr<I> dialog = Create<I>();
    show(*dialog);
    ASSERT_NE(QApplication::activeModalWidget(), nullptr) << name;
    vcl::testing::Screenshot(*QApplication::activeModalWidget(), name);
    shot.push_back(name);
    // The box is closed so that the next dialog is the only modal window.
    dialog->Close();
  }
  template <class I>
  void Execute(const char* name, const std::function<void(I&)>& fill) {
    IPtr<I> dialog = Create<I>();
    TOwned<CSampleRun> run{New<CSampleRun>(nullptr)};  // freed before the dialog, as a caller may
    // Runs inside DoExecute while the execute form is modal. The closing is queued with Later, so
    // the run ends before the form closes.
    run->shown = [&] {
      vcl::testing::Screenshot(*QApplication::activeModalWidget(), name);
      shot.push_back(name);
      Later(CloseModal);
    };
    dialog->SetCaption("Archive the reports");
    // eoRunOnShow starts the run as soon as the form shows, with no Start click.
    dialog->SetOptions(vcl::eoRunOnShow);
    fill(*dialog);
    dialog->Execute(run.get());
  }
};

TEST_F(AllDialogs, EachRegisteredDialogShowsWithSampleContent) {
  // The folder gets three files so that the folder and file dialogs show some content.
  const std::string docs = root / "docs";
  for (const char* f : {"/invoice.pdf", "/letter.txt", "/notes.txt"}) testing_support::WriteFile(docs + f, "x");
  // Adds one spooler printer so that the print dialog has a printer to list.
  platform::AddTargetPrinter("Office Laser", root / "out/laser");

  Modal<IMessageBox>("IMessageBox", [](IMessageBox& d) {
    d.SetButtons(3);
    d.Execute("Save the changes to the printer settings?");
  });
  Async<IAsyncMessageBox>("IAsyncMessageBox", [](IAsyncMessageBox& d) { d.Show("Reading the print statistics..."); });
  Modal<IAlertBox>("IAlertBox", [](IAlertBox& d) { d.Show("The printer \"Office Laser\" does not answer."); });
  Modal<ITypingConfirmBox>("ITypingConfirmBox",
                           [](ITypingConfirmBox& d) { d.Execute("All statistics will be deleted.", "DELETE"); });
  Modal<IInputDialog>("IInputDialog", [](IInputDialog& d) {
    d.SetCaption("New printer group");
    d.SetCount(2);
    d.SetPrompt(0, "Group name");
    d.SetValue(0, "Second floor");
    d.SetPrompt(1, "Description");
    d.Execute();
  });
  Modal<IComboInputDialog>("IComboInputDialog", [](IComboInputDialog& d) {
    d.SetCaption("Paper");
    d.SetPrompt("Paper size");
    for (const char* item : {"A4", "A5", "Letter"}) d.GetItems()->Add(item);
    d.SetValue("A4");
    d.Execute();
  });
  Modal<IBrowseFolderDialog>("IBrowseFolderDialog", [&](IBrowseFolderDialog& d) {
    d.SetPrompt("Choose the folder for the archive");
    d.SetFolder(docs);
    d.Execute();
  });
  Modal<IOpenFileDialog>("IOpenFileDialog", [&](IOpenFileDialog& d) {
    d.SetCaption("Open");
    d.SetInitialDir(docs);
    d.Execute();
  });
  Modal<ISaveFileDialog>("ISaveFileDialog", [&](ISaveFileDialog& d) {
    d.SetCaption("Save the report as");
    d.SetInitialDir(docs);
    d.SetFileName("report.txt");
    d.Execute();
  });
  Modal<IPrintDialog>("IPrintDialog", [](IPrintDialog& d) {
    d.SetMinPage(0);
    d.SetMaxPage(9);
    d.Execute();
  });
  // fields() returns a tuple of references, so assigning to it writes straight into the shared
  // application info that the about dialog reads.
  CApplicationInfo& info = CVclEnvironment::GetApplicationInfo();
  const auto fields = [&] {
    return std::tie(info.ProductName, info.ProductVersion, info.FileVersion, info.Copyright, info.HomePageCaption,
                    info.HomePage);
  };
  using Values = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>;
  // The current values are copied so that they can be put back after the about dialog.
  const Values saved = fields();
  fields() = std::tuple("Tovik Sparlo", "5.1", "5.1.0.7", "(c) 2026 Tovik", "Our site", "www.x.test");
  Modal<IAboutDialog>("IAboutDialog", [](IAboutDialog& d) { d.Execute(); });
  // The shared info is restored so that later dialogs and tests see the values they started with.
  fields() = saved;
  Modal<IRadioSelectDialog>("IRadioSelectDialog", [](IRadioSelectDialog& d) {
    d.SetCaption("Print quality");
    d.SetPrompt("Choose the quality");
    for (const char* item : {"Draft", "Normal", "Best"}) d.GetItems()->Add(item);
    d.SetItemIndex(1);
    d.Execute();
  });
  Modal<IListSelectDialog>("IListSelectDialog", [](IListSelectDialog& d) {
    d.SetCaption("Printers");
    d.SetPrompt("Choose the printers");
    d.SetMultiSelect(true);
    for (const char* item : {"Office Laser", "Draft Printer", "Colour Inkjet"}) d.GetItems()->Add(item);
    d.Execute();
  });
  Modal<IPasswordDialog>("IPasswordDialog", [](IPasswordDialog& d) {
    d.SetCaption("Log on");
    d.SetUserName("admin");
    d.SetPasswordHint("The administrator's password");
    d.Execute();
  });
  Execute<IExecuteDialog>("IExecuteDialog", [](IExecuteDialog&) {});
  Execute<IExecuteDialog2>("IExecuteDialog2", [](IExecuteDialog2& d) { d.SetInfo("Archiving 4 reports"); });
  Async<IAsyncProgressBox>("IAsyncProgressBox", [](IAsyncProgressBox& d) {
    d.SetStatus("Copying the statistics");
    d.SetMax(200);
    d.Update(50);
  });
  Modal<ITextViewerDialog>("ITextViewerDialog", [](ITextViewerDialog& d) {
    d.SetCaption("Print log");
    for (const char* line : {"08:01 Office Laser: 3 pages, 12% toner saved",
                             "08:15 Draft Printer: 1 page, 30% toner saved"})
      d.GetLines()->Add(line);
    d.Execute();
  });
  // One entry for each call above: 14 modal, 2 async and 2 through a run.
  EXPECT_EQ(shot.size(), 18u);
}

}  // namespace
}  // namespace fw7
