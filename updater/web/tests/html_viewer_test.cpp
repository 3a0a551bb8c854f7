// The HTML viewer form and its two dialogs: what is shown from an address, a
// file or lines, when Save As is offered, and that a server's reply shown in
// it reaches no server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <functional>

#include "framework6/rtl/event_log.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/app_system.h"
#include "platform/spooler.h"
#include "testing/loopback_listener.h"
#include "testing/machine_root_fixture.h"
#include "updater/html_viewer.h"
#include "updater/init_web.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/testing/shown_errors.h"

namespace {

using namespace rumbo;
using fw6::IPtr;

// Runs a step inside the modal loop of the form on top.
void WhenModal(std::function<void(THtmlViewerForm2&)> step) { vcl::testing::WhenModal<THtmlViewerForm2>(std::move(step)); }

// Runs a step inside the modal loop of a form of that class.
void WhenFormModal(const std::string& className, std::function<void(vcl::TForm&)> step) {
  // The predicate picks the modal form by its class name, which lets the print dialog and the
  // preview form be handled apart from the viewer form.
  vcl::testing::WhenModal<vcl::TForm>(std::move(step),
                                      [className](vcl::TForm& form) { return form.ClassName() == className; });
}

// Compares the control's plain text with outer whitespace trimmed, so neither markup nor the
// wrapping line breaks count.
std::string Shown(THtmlViewerForm2& form) { return form.WebBrowser().toPlainText().trimmed().toStdString(); }

// Accepts every save under the name set by the test.
class CAcceptingSave : public fw6::CAbstractDialog, public virtual fw6::ISaveFileDialog {
  DELPHI_COMPONENT_CLASS(CAcceptingSave, fw6::CAbstractDialog)

 public:
  explicit CAcceptingSave(fw6::TComponent* owner) : fw6::CAbstractDialog(owner), filter_(fw6::New<fw6::CFileFilter>()) {}
  // The chosen name lives in a function-level static so that the test can set it before the
  // framework creates the dialog.
  static std::string& Target() {
    static std::string target;
    return target;
  }
  void* FindInterface(const fw6::TGUID& iid) override {
    if (iid == fw6::ISaveFileDialog::IID) return static_cast<fw6::ISaveFileDialog*>(this);
    return fw6::CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  fw6::CFileFilter* GetFilter() override { return filter_.get(); }
  std::string GetDefaultExt() override { return {}; }
  void SetDefaultExt(const std::string&) override {}
  std::uint8_t GetOptions() override { return 0; }
  void SetOptions(std::uint8_t) override {}
  std::string GetInitialDir() override { return {}; }
  int GetFilterIndex() override { return 0; }
  void SetFilterIndex(int) override {}
  std::string GetFileName() override { return Target(); }
  void SetFileName(const std::string&) override {}
  void SetInitialDir(const std::string&) override {}
  // Every run accepts, so SaveAs goes on with Target() as the chosen name.
  bool Execute() override { return true; }

 private:
  fw6::TOwned<fw6::CFileFilter> filter_;
};

class HtmlViewerTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    fw6::CFileEventLog::SetLogFileName(root / "test.log");
    fw6::CAppSystem::AppContext()->SetExeName(root / "bin/RumboUpdate");
    InitWeb();
    // The accepting save dialog is registered for the save interface so that SaveAs never waits
    // for a user.
    fw6::CObjectManager::RegisterInterface(fw6::ISaveFileDialog::IID, fw6::ClassRef<CAcceptingSave>());
  }
  void TearDown() override {
    fw6::CAppSystem::Reset();
    fw6::ShutdownFramework();
  }
};

TEST_F(HtmlViewerTest, ShowHtmlShowsPlainTextInsideABodyWithoutToolBar) {
  // The registry must hand out CHTMLViewerDialog2 for the viewer interface.
  IPtr<fw6::IHTMLViewerDialog> dialog = fw6::CSystem::ObjectManager()->CreateInterface<fw6::IHTMLViewerDialog>();
  EXPECT_NE(dynamic_cast<CHTMLViewerDialog2*>(dialog.Get()), nullptr);
  dialog = {};
  std::string shown;
  bool toolBarShown = true;
  // The step is queued before ShowHTML, because ShowHTML stays in the form's modal loop until
  // Close is triggered.
  WhenModal([&](THtmlViewerForm2& form) {
    shown = Shown(form);
    toolBarShown = form.findChild<QToolBar*>("ToolBar1")->isVisible();
    // ShowHTML puts its own upper-case wrapper into the lines, so LoadHTML finds "<HTML>" and
    // leaves the text as it is.
    EXPECT_EQ(form.Lines().Text(), "<HTML>\r\n<BODY>\r\nNot found\r\n</BODY>\r\n</HTML>\r\n");
    vcl::testing::Screenshot(form, "updater_html_viewer_not_found");
    form.Action("A_Close")->trigger();
  });
  fw6::CDialogs::ShowHTML("Not found");
  EXPECT_EQ(shown, "Not found");
  // The tool bar is hidden, which SetOptions does only when bit 0 is set.
  EXPECT_FALSE(toolBarShown);
}

TEST_F(HtmlViewerTest, SaveAsIsOfferedForAFileOrLinesButNeverWhileAnAddressIsShown) {
  testing_support::WriteFile(root / "page.htm", "<html><body><b>Stored page</b></body></html>");
  const struct {
    const char* name;
    std::string url, file, lines;
    bool saveAs;
    const char* shown;
  } cases[] = {
      {"address", "file://" + (root / "page.htm"), "", "<p>lines</p>", false, "Stored page"},
      {"remote address", "http://127.0.0.1:1/", root / "page.htm", "<p>lines</p>", false, ""},
      {"file", "", root / "page.htm", "<p>lines</p>", true, "Stored page"},
      {"lines", "", root / "missing.htm", "<p>lines</p>", true, "lines"},
      {"nothing", "", "", "", false, ""},
  };
  // In the remote address case nothing is shown and Save As is off although a file and lines are
  // set, because the address takes priority. In the missing file case, showing falls through to
  // the lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fw6::TOwned<THtmlViewerForm2> form(fw6::New<THtmlViewerForm2>(nullptr));
    form->URL = c.url;
    form->FileName = c.file;
    form->Lines().SetTextStr(c.lines);
    // show() sends a show event the program requested, which loads the content and updates the
    // actions.
    form->show();
    EXPECT_EQ(Shown(*form), c.shown);
    EXPECT_EQ(form->Action("A_SaveAs")->isEnabled(), c.saveAs);
    // The control offers neither printing nor its preview.
    EXPECT_FALSE(form->Action("A_Print")->isEnabled());
    EXPECT_FALSE(form->Action("A_Preview")->isEnabled());
  }
}

// With a default printer the form offers Print (through the print dialog)
// and Preview; without one, Preview reports the control's error.
TEST_F(HtmlViewerTest, PrintAndPreviewAreOfferedWhileADefaultPrinterIsChosen) {
  // Collects the error messages the framework would show, so the test can check that none
  // appeared.
  vcl::testing::ShownErrors errors;
  fw6::TOwned<THtmlViewerForm2> form(fw6::New<THtmlViewerForm2>(nullptr));
  form->Lines().SetTextStr("<html><head><title>HTTP Error 404</title></head><body><p>Not found</p></body></html>");
  form->show();
  try {
    // Without a printer the preview command is not enabled, and Preview's zero wait raises at
    // once.
    form->WebBrowser().Preview();
    ADD_FAILURE() << "no printer, no preview";
  } catch (const CWebBrowserException& e) {
    // The message carries the preview command's id as a number.
    EXPECT_STREQ(e.what(), "Command '7' is not supported or disabled.");
  }

  // A printer that writes its output as files into the out folder becomes the default, after which
  // both commands report enabled.
  platform::AddTargetPrinter("Target", root / "out/");
  ASSERT_TRUE(win::SetDefaultPrinterA("Target"));
  // The actions are refreshed by hand, because choosing a printer raises no selection change.
  form->UpdateActions();
  EXPECT_TRUE(form->Action("A_Print")->isEnabled());
  EXPECT_TRUE(form->Action("A_Preview")->isEnabled());
  std::vector<std::string> shown;
  // Each modal step is queued before its trigger; the print dialog is accepted with its OK button
  // so that the document prints.
  WhenFormModal("TPrintDialog", [&](vcl::TForm& dialog) {
    shown.push_back(dialog.ClassName());
    dialog.findChild<QPushButton*>("OKBtn")->click();
  });
  form->Action("A_Print")->trigger();
  WhenFormModal("TPrintPreviewForm", [&](vcl::TForm& preview) {
    shown.push_back(preview.Caption());
    preview.findChild<QPushButton*>("CloseBtn")->click();
  });
  form->Action("A_Preview")->trigger();
  EXPECT_EQ(shown, (std::vector<std::string>{"TPrintDialog", "Print Preview - HTTP Error 404"}));
  std::vector<std::string> printed;
  // Exactly one output file must result, and its name must carry the document's title and end in
  // .pdf.
  for (const auto& entry : std::filesystem::directory_iterator(root / "out")) printed.push_back(entry.path().filename());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].find("-HTTP Error 404.pdf"), std::string::npos) << printed[0];
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(HtmlViewerTest, SaveAsCopiesTheShownFileOrWritesTheLinesOverAnOlderFile) {
  testing_support::WriteFile(root / "page.htm", "<html><body>Stored page</body></html>");
  testing_support::WriteFile(root / "saved.htm", "older content that is longer than the new");
  fw6::TOwned<THtmlViewerForm2> form(fw6::New<THtmlViewerForm2>(nullptr));
  form->FileName = root / "page.htm";
  // The shown file saved onto itself is refused, not emptied.
  CAcceptingSave::Target() = root / "page.htm";
  EXPECT_THROW(form->SaveAs(), fw6::CRuntimeException);
  EXPECT_EQ(testing_support::ReadFile(root / "page.htm"), "<html><body>Stored page</body></html>");
  CAcceptingSave::Target() = root / "saved.htm";
  // The older, longer target is replaced entirely by the copy.
  ASSERT_TRUE(form->SaveAs());
  EXPECT_EQ(testing_support::ReadFile(root / "saved.htm"), "<html><body>Stored page</body></html>");

  // With no file name the lines are saved instead; the list's text ends each line with CRLF, so a
  // trailing one appears.
  form->FileName.clear();
  form->Lines().SetTextStr("<p>one</p>\r\n<p>two</p>");
  ASSERT_TRUE(form->SaveAs());
  EXPECT_EQ(testing_support::ReadFile(root / "saved.htm"), "<p>one</p>\r\n<p>two</p>\r\n");
}

TEST_F(HtmlViewerTest, AReplyWithAScriptAndARemoteImageRunsNothingAndMakesNoRequest) {
  // The listener records whether any connection arrives, which shows that the image, the link and
  // the source change made no request.
  testing_support::LoopbackListener server;
  IPtr<fw6::IHTMLViewerDialog> dialog = fw6::CSystem::ObjectManager()->CreateInterface<fw6::IHTMLViewerDialog>();
  dialog->SetCaption("Update");
  dialog->GetLines()->SetTextStr("<html><body><h3>HTTP Error 404</h3><p>Not found</p>"
                                 "<script>document.write('written by a script')</script>"
                                 "<img src=\"" + server.Url("/remote.png") + "\">"
                                 "<a href=\"" + server.Url("/link") + "\">a link</a></body></html>");
  std::string shown;
  WhenModal([&](THtmlViewerForm2& form) {
    shown = Shown(form);
    vcl::testing::Screenshot(form, "updater_html_viewer_http_error_reply");
    // Navigating to the server's link by hand, followed by an event pass, gives any request the
    // chance to reach the server.
    form.WebBrowser().setSource(QUrl(QString::fromStdString(server.Url("/link"))));
    QApplication::processEvents();
    form.Action("A_Close")->trigger();
  });
  EXPECT_EQ(dialog->Execute(), 2);  // Close is Cancel
  EXPECT_NE(shown.find("Not found"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("written by a script"), std::string::npos) << shown;
  EXPECT_FALSE(server.Contacted());
}

TEST_F(HtmlViewerTest, PrintPreviewStartsTheViewerInTheProgramsFolderElseShowsTheBuiltInForm) {
  IPtr<IHTMLPrintPreviewDialog> dialog = fw6::CSystem::ObjectManager()->CreateInterface<IHTMLPrintPreviewDialog>();
  dialog->SetText("Release notes");
  testing_support::WriteFile(root / "notes.htm", "<html><body>From the file</body></html>");
  const struct {
    std::string file, lines, shown;
  } cases[] = {{"", "<p>From the lines</p>", "From the lines"}, {root / "notes.htm", "<p>lines</p>", "From the file"}};
  // With no file name the lines are shown; with an existing file the file is read and the lines
  // are ignored. No viewer exists in the program folder yet, so both cases run the built-in form.
  for (const auto& c : cases) {
    dialog->SetFileName(c.file);
    dialog->GetLines()->SetTextStr(c.lines);
    std::string shown, caption;
    WhenModal([&](THtmlViewerForm2& form) {
      shown = Shown(form);
      caption = form.Caption();
      form.Action("A_Close")->trigger();
    });
    dialog->Execute();
    EXPECT_EQ(shown, c.shown);
    // The title set on the dialog becomes the form's caption in both cases, in place of the dialog
    // caption.
    EXPECT_EQ(caption, "Release notes");
  }
  // Neither run launched anything, so the process-wide flag is still unset.
  EXPECT_FALSE(CHTMLPrintPreviewDialog2::ViewerStarted());

  // The external viewer in the program's folder gets the lines as a temporary document.
  const std::string viewer = root / "bin/Veskara";
  // An executable file under the viewer's name is enough, since Execute only checks that the entry
  // is a file and that the shell reports success.
  testing_support::WriteFile(viewer, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  auto* preview = dynamic_cast<CHTMLPrintPreviewDialog2*>(dialog.Get());
  // The folder is set directly so that the lookup points at the folder holding the script.
  preview->ViewerFolder = root / "bin";
  dialog->SetFileName("");
  dialog->GetLines()->SetTextStr("<p>For the viewer</p>");
  dialog->Execute();
  EXPECT_TRUE(CHTMLPrintPreviewDialog2::ViewerStarted());
  const std::string document = dynamic_cast<fw6::CWinFileService*>(fw6::CSystem::FileService())->TempFileName(0);
  // The lines reach the temporary document with a trailing CRLF, as the list's text ends each
  // line.
  EXPECT_EQ(testing_support::ReadFile(document), "<p>For the viewer</p>\r\n");
}

}  // namespace
