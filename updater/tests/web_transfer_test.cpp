// The web transfer components: the HTTP component's settings, results and
// bounds against a loopback server, and the FTP component's action rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "delphi/platform_exceptions.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/init.h"
#include "loopback_server.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "updater/ips_http_transfer.h"

namespace {

namespace fs = std::filesystem;
using rumbo::CAbstractFTPTransfer;
using rumbo::CAbstractHTTPTransfer;
using rumbo::CIpsHTTPTransfer;
using testing_support::WriteFile;

class WebTransferTest : public testing_support::MachineRootTest {
 protected:
  fw6::CFrameworkSession session;
};

TEST_F(WebTransferTest, HttpGetFillsHeadersTextLengthAndProgress) {
  WriteFile(root / "www/page.html", "<p>one</\r\np>two");
  web_testing::LoopbackServer server(root / "www");
  fw6::TOwned<CIpsHTTPTransfer> http(fw6::New<CIpsHTTPTransfer>(nullptr));
  std::vector<std::string> headers;
  std::int32_t position = 0, total = 0;
  http->OnHeader = [&](CAbstractHTTPTransfer*, const std::string& name, const std::string&) { headers.push_back(name); };
  http->OnProgress = [&](fw6::CExecutableComponent*, std::int32_t p, std::int32_t t) { position = p, total = t; };
  // Without a scheme the address is made http.
  http->URL = server.Url("/files/page.html").substr(std::string("http://").size());
  http->Run(CAbstractHTTPTransfer::haGet);
  EXPECT_TRUE(http->IsSucceeded());
  EXPECT_EQ(http->ResponseText, "<p>one</p>two");  // closing tags at line ends are joined
  EXPECT_EQ(http->ContentLength, 15);
  EXPECT_EQ(position, 15);
  EXPECT_EQ(total, 15);
  EXPECT_NE(std::find(headers.begin(), headers.end(), "Content-Length"), headers.end());
  EXPECT_NE(http->ResponseHeaders().IndexOf("Content-Length=15"), -1);
  EXPECT_NE(http->StatusLine.find("200"), std::string::npos);
  EXPECT_FALSE(http->HasError());

  // The settings travel with the request.
  http->URL = server.Url("/echo");
  http->UserAgent = "Updater";
  http->HeaderLines().Add("X-One: 1");
  http->OtherHeaders = "X-Two: 2\r\nX-Three: 3";
  http->PostData = "a=b";
  http->Run(CAbstractHTTPTransfer::haPost);
  for (const char* sent : {"POST /echo", "User-Agent: Updater", "X-One: 1", "X-Two: 2", "X-Three: 3", "a=b"})
    EXPECT_NE(http->ResponseText.find(sent), std::string::npos) << sent << "\n" << http->ResponseText;

  // A reply of 404 is an HTTP error in the text, not a transport error.
  http->URL = server.Url("/files/missing.html");
  http->Run(CAbstractHTTPTransfer::haGet);
  EXPECT_TRUE(http->HasError());
  EXPECT_EQ(http->ErrorCount(), 0);
  EXPECT_NE(http->ResponseText.find("Not found"), std::string::npos);

  EXPECT_THROW(http->Run(5), fw6::CUnsupportedOperationException);
}

// A whole-transfer bound ends a body that drips, a cap one that never ends,
// and nothing stays on disk.
TEST_F(WebTransferTest, HttpBoundsEndDrippingAndEndlessReplies) {
  web_testing::LoopbackServer server(root / "www");
  fs::create_directories(root / "got");
  for (const char* path : {"/drip/rumboInfo.ini", "/endless/rumboInfo.ini"}) {
    SCOPED_TRACE(path);
    fw6::TOwned<CIpsHTTPTransfer> http(fw6::New<CIpsHTTPTransfer>(nullptr));
    std::string error;
    http->OnError = [&](fw6::CExecutableComponent*, const std::string& text, std::int32_t code) {
      error = text;
      EXPECT_EQ(code, -1);
    };
    http->URL = server.Url(path);
    http->LocalFile = root / "got/rumboInfo.ini";
    http->Timeout = 2;
    http->MaxContentLength = 1 << 20;
    http->Run(CAbstractHTTPTransfer::haGet);
    EXPECT_EQ(http->State(), fw6::esFinishedWithErrors);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(root / "got"));
  }
}

TEST_F(WebTransferTest, HttpAbortEndsTheTransfer) {
  web_testing::LoopbackServer server(root / "www");
  fw6::TOwned<CIpsHTTPTransfer> http(fw6::New<CIpsHTTPTransfer>(nullptr));
  http->URL = server.Url("/endless");
  http->OnTransfer = [](CAbstractHTTPTransfer* self, std::int64_t bytes, const std::string&) {
    if (bytes > 100000) self->Abort();
    return true;
  };
  http->Run(CAbstractHTTPTransfer::haGet);
  EXPECT_TRUE(http->IsAborted());
}

// An FTP transport of a test's own: it records what each action saw.
class RecordingFtp : public CAbstractFTPTransfer {
 public:
  using CAbstractFTPTransfer::CAbstractFTPTransfer;
  std::vector<std::string> seen;

 protected:
  void DoExecute() override { seen.push_back(std::to_string(Action) + " " + RemoteFolder + "|" + RemoteFile + "|" + RemoteFile2); }
};

TEST(FtpTransfer, ActionsJoinNamesToTheCurrentFolderAndOthersAreRefused) {
  fw6::TOwned<RecordingFtp> ftp(fw6::New<RecordingFtp>(nullptr));
  EXPECT_EQ(ftp->Port, 21);
  EXPECT_EQ(ftp->Timeout, 60);
  ftp->Run(CAbstractFTPTransfer::faLogon);
  EXPECT_TRUE(ftp->Connected);
  ftp->CurrentFolder = "/pub";
  ftp->RemoteFolder = "updates";
  ftp->RemoteFile = "rumboInfo.ini";
  ftp->Run(3);
  ftp->Run(7);  // a folder action: no remote file
  EXPECT_EQ(ftp->RemoteFolder, "updates");  // put back after each action
  EXPECT_EQ(ftp->RemoteFile, "rumboInfo.ini");
  ftp->Run(CAbstractFTPTransfer::faLogoff);
  EXPECT_FALSE(ftp->Connected);
  EXPECT_EQ(ftp->seen, (std::vector<std::string>{"1 ||", "3 /pub/updates|/pub/rumboInfo.ini|",
                                                 "7 /pub/updates||", "2 updates|rumboInfo.ini|"}));
  for (int action : {0, 12, -1}) EXPECT_THROW(ftp->Run(action), fw6::CUnsupportedOperationException) << action;
  std::vector<std::string> entries;
  ftp->OnFolderEntry = [&](CAbstractFTPTransfer*, const std::string& entry) { entries.push_back(entry); };
  for (const char* entry : {".", "..", "sparlo.rar"}) ftp->AddFolderEntry(entry);
  EXPECT_EQ(entries, std::vector<std::string>{"sparlo.rar"});
}

}  // namespace
