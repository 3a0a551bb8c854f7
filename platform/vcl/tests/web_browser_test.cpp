// The WebBrowser control shows HTML text and local files; a page from a
// server's reply runs nothing and reaches no server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <string>

#include "platform/spooler.h"
#include "testing/loopback_listener.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/screenshot.h"
#include "vcl/web_browser.h"

namespace {

using vcl::TWebBrowser;

using Listener = testing_support::LoopbackListener;

// A 2x2 red PNG as a data: address.
std::string RedDot() {
  // The 2x2 image is encoded to PNG in memory and base64-encoded into the address, so it needs no
  // file and no server. The check on the embedded picture builds its lookup key from a second
  // call, so it matches only if both calls encode the image alike.
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "data:image/png;base64," + png.toBase64().toStdString();
}

TEST(WebBrowser, AReplyWithScriptsAndRemoteImagesRunsNothingAndReachesNoServer) {
  // The listener only records whether anything connected to it, and the test asks it after the
  // page is loaded and after a link is followed.
  Listener server;
  QWidget host;
  host.resize(420, 220);
  TWebBrowser browser(&host, "WebBrowser");
  browser.resize(420, 220);
  // One reply mixes a script, a remote image, an inline image and a link, so each path that could
  // run code or reach the server is exercised at once.
  browser.LoadDocument("<html><body><h3>HTTP Error 404</h3><p>Not found</p>"
                       "<script>document.write('written by a script')</script>"
                       "<img src=\"" + server.Url("/remote.png") + "\">"
                       "<img src=\"" + RedDot() + "\" width=\"16\" height=\"16\">"
                       "<a href=\"" + server.Url("/link") + "\">a link</a></body></html>");
  vcl::testing::Screenshot(host, "web_browser_http_error_reply");
  const std::string text = browser.toPlainText().toStdString();
  EXPECT_NE(text.find("Not found"), std::string::npos) << text;
  // The absence of the script's text shows the script never ran.
  EXPECT_EQ(text.find("written by a script"), std::string::npos) << text;
  // The embedded picture is there; the remote one was never asked for.
  EXPECT_FALSE(browser.document()->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(RedDot()))).isNull());
  // processEvents gives any queued load a chance to happen before the server is asked. An empty
  // LocationURL afterwards shows the link was not followed.
  browser.setSource(QUrl(QString::fromStdString(server.Url("/link"))));
  QApplication::processEvents();
  EXPECT_FALSE(server.Contacted());
  EXPECT_TRUE(browser.LocationURL().empty());
}

TEST(WebBrowser, NavigatesToLocalDocumentsOnly) {
  testing_support::TempMachineRoot root;
  Listener server;
  QWidget host;
  TWebBrowser browser(&host, "WebBrowser");
  testing_support::WriteFile(root / "page.htm", "<html><body><b>Stored page</b></body></html>");
  // Each case holds an address, whether Navigate should report the page as shown, and the exact
  // plain text expected afterwards.
  const struct {
    std::string address;
    bool shown;
    const char* text;
  } cases[] = {
      {"file://" + (root / "page.htm"), true, "Stored page"},
      {root / "page.htm", true, "Stored page"},
      {"about:blank", true, ""},
      {server.Url("/page.htm"), false, ""},
      {"https://127.0.0.1:1/page.htm", false, ""},
      {"file://" + (root / "missing.htm"), false, ""},
      {"page.htm", false, ""},  // never the current folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(browser.Navigate(c.address), c.shown);
    // A refused address leaves the view empty rather than keeping the page shown before it.
    EXPECT_EQ(browser.toPlainText().toStdString(), c.text);
    // The address is recorded even when Navigate refuses it.
    EXPECT_EQ(browser.LocationURL(), c.address);
  }
  EXPECT_FALSE(server.Contacted());
}

TEST(WebBrowser, CommandsFollowTheSelectionAndTheDefaultPrinter) {
  testing_support::TempMachineRoot root;
  QWidget host;
  TWebBrowser browser(&host, "WebBrowser");
  browser.LoadDocument("<p>text to copy</p>");
  // With nothing selected, Copy is off; selectAll alone turns it on.
  EXPECT_FALSE(browser.QueryCommandEnabled(TWebBrowser::cmdCopy));
  browser.selectAll();
  EXPECT_TRUE(browser.QueryCommandEnabled(TWebBrowser::cmdCopy));
  for (int command : {TWebBrowser::cmdPrint, TWebBrowser::cmdPrintPreview, TWebBrowser::cmdCut, TWebBrowser::cmdPaste})
    EXPECT_FALSE(browser.QueryCommandEnabled(command)) << command;
  // Printing needs a default printer and something to print.
  platform::AddTargetPrinter("Target", root / "out/");
  // The remaining checks depend on a default printer, so the test stops here if one cannot be set.
  ASSERT_TRUE(win::SetDefaultPrinterA("Target"));
  EXPECT_TRUE(browser.QueryCommandEnabled(TWebBrowser::cmdPrint));
  EXPECT_TRUE(browser.QueryCommandEnabled(TWebBrowser::cmdPrintPreview));
  // about:blank leaves nothing to print, so both print commands turn off again even though the
  // printer is still set.
  browser.Navigate("about:blank");
  EXPECT_FALSE(browser.QueryCommandEnabled(TWebBrowser::cmdPrint));
  EXPECT_FALSE(browser.QueryCommandEnabled(TWebBrowser::cmdPrintPreview));
}

}  // namespace
