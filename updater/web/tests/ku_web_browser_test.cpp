// The update program's browser control: HTML text shown inside a body,
// directly or from a temporary document, the method ids and the commands.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "framework6/rtl/event_log.h"
#include "framework6/rtl/init.h"
#include "testing/machine_root_fixture.h"
#include "updater/ku_web_browser.h"
#include "vcl/testing/screenshot.h"

namespace {

using rumbo::KuWebBrowser;

class KuWebBrowserTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    fw6::CFileEventLog::SetLogFileName(root / "test.log");
  }
  void TearDown() override { fw6::ShutdownFramework(); }
};

TEST_F(KuWebBrowserTest, PlainTextIsShownInsideABodyDirectlyOrFromATemporaryDocument) {
  // Text without an html tag gets the wrapper; text with an upper-case html tag is returned
  // unchanged.
  EXPECT_EQ(rumbo::WrapHtml("Not found"), "<html>\r\n<body>\r\nNot found\r\n</body>\r\n</html>");
  EXPECT_EQ(rumbo::WrapHtml("<HTML><p>x</p></HTML>"), "<HTML><p>x</p></HTML>");

  QWidget host;
  host.resize(300, 120);
  std::string temporary;
  {
    KuWebBrowser browser(&host, "WebBrowser");
    browser.resize(300, 120);
    // The setting reads as false here, so the first load goes straight to the document and leaves
    // no temporary file.
    EXPECT_FALSE(browser.TempDocumentEnabled);
    browser.LoadHTML("Not found");
    EXPECT_EQ(browser.toPlainText().trimmed().toStdString(), "Not found");
    EXPECT_TRUE(browser.TempDocumentFile().empty());
    vcl::testing::Screenshot(host, "updater_browser_not_found");

    // Turning the flag on afterwards is enough, since LoadHTML reads it on each call.
    browser.TempDocumentEnabled = true;
    browser.LoadHTML("<b>Gone</b>");
    temporary = browser.TempDocumentFile();
    ASSERT_FALSE(temporary.empty());
    // The saved file ends with CRLF although the wrapper does not, so the line break comes from
    // saving the text.
    EXPECT_EQ(testing_support::ReadFile(temporary), "<html>\r\n<body>\r\n<b>Gone</b>\r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(browser.toPlainText().trimmed().toStdString(), "Gone");
    // The control navigated to the file URL of that temporary document.
    EXPECT_EQ(browser.LocationURL(), "file://" + temporary);
  }
  // The temporary document goes with the control.
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(KuWebBrowserTest, MethodIdsAndCommands) {
  QWidget host;
  KuWebBrowser browser(&host, "WebBrowser");
  std::string called;
  // The ids are the positions in Names: Close is 0 and Update is 1.
  browser.Methods.Names = {"Close", "Update"};
  browser.Methods.OnInvoke = [&](const std::string& name, delphi::Variant& result) {
    called += name + " ";
    result = 7;
  };
  EXPECT_EQ(browser.Methods.GetIDOfName("Update"), 1);
  // Names are matched case-sensitively.
  EXPECT_EQ(browser.Methods.GetIDOfName("update"), -1);
  delphi::Variant result;
  browser.Methods.Invoke(1, result);
  EXPECT_EQ(called, "Update ");
  EXPECT_EQ(result.AsInteger(), 7);
  // Ids outside the list do nothing and succeed.
  for (int id : {2, -1, 100}) browser.Methods.Invoke(id, result);
  EXPECT_EQ(called, "Update ");

  browser.SetHidePopupMenu(true);
  EXPECT_EQ(browser.contextMenuPolicy(), Qt::NoContextMenu);
  browser.LoadHTML("<p>copy me</p>");
  // Copy is enabled only while text is selected.
  EXPECT_FALSE(browser.CanCopy());
  browser.selectAll();
  EXPECT_TRUE(browser.CanCopy());
  // With copy enabled, a zero-second wait returns without raising.
  browser.WaitForCommand(KuWebBrowser::cmdCopy, 0);
  EXPECT_FALSE(browser.CanPrint());
  try {
    // No printer is set up here, so the print command stays disabled and the zero wait raises at
    // once, naming the print command's id.
    browser.WaitForCommand(KuWebBrowser::cmdPrint, 0);
    ADD_FAILURE() << "printing is not offered";
  } catch (const rumbo::CWebBrowserException& e) {
    EXPECT_STREQ(e.what(), "Command '6' is not supported or disabled.");
  }
}

}  // namespace
