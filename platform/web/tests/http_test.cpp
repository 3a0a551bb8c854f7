// Transfers against loopback servers: what is sent, what comes back, and
// every way a transfer fails without leaving a file under its final name.
#include "platform/web/http.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "loopback_server.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;
using web::HttpAction;
using web::HttpRequest;
using web::WebError;
using web_testing::LoopbackServer;

class HttpTest : public testing_support::MachineRootTest {
 protected:
  std::string Fetch(HttpRequest request, web::HttpResponse* response = nullptr) {
    std::string body;
    web::HttpListener listener;
    listener.onData = [&](std::int64_t, std::string_view text) { body += text; };
    auto r = web::Transfer(request, listener);
    if (response) *response = r;
    return body;
  }
  // The kind of error a transfer raises; fails the test when it succeeds.
  WebError::Kind Failure(const HttpRequest& request, std::string* message = nullptr) {
    try {
      web::Transfer(request);
    } catch (const WebError& error) {
      if (message) *message = error.what();
      return error.kind();
    }
    ADD_FAILURE() << request.url << " did not fail";
    return WebError::Kind::Refused;
  }
  std::string Files() const { return root / "www"; }
};

TEST_F(HttpTest, RequestsCarryTheirSettingsAndResponsesTheirHeaders) {
  LoopbackServer server(Files());
  HttpRequest get;
  get.url = server.Url("/echo?q=1");
  get.acceptTypes = "text/*";
  get.headerLines = {"X-One: 1", "X-Two: two"};
  web::HttpResponse response;
  std::vector<std::string> seen;
  web::HttpListener listener;
  std::string body;
  listener.onHeader = [&](const std::string& name, const std::string& value) { seen.push_back(name + "=" + value); };
  listener.onData = [&](std::int64_t, std::string_view text) { body += text; };
  response = web::Transfer(get, listener);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.statusLine.substr(8, 4), " 200");
  EXPECT_NE(body.find("GET /echo?q=1 HTTP/1.0\n"), std::string::npos) << body;
  for (const char* line : {"User-Agent: MOSS\n", "Accept: text/*\n", "X-One: 1\n", "X-Two: two\n"})
    EXPECT_NE(body.find(line), std::string::npos) << line;
  EXPECT_NE(std::find(seen.begin(), seen.end(), "X-Echo=yes"), seen.end());
  EXPECT_NE(std::find(response.headers.begin(), response.headers.end(), std::make_pair(std::string("X-Echo"), std::string("yes"))),
            response.headers.end());

  HttpRequest post;
  post.action = HttpAction::Post;
  post.url = server.Url("/echo");
  post.postData = "a=1&b=2";
  post.httpVersion = "HTTP/1.1";
  body = Fetch(post);
  EXPECT_NE(body.find("POST /echo HTTP/1.1\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 7), "a=1&b=2");

  HttpRequest put;
  put.action = HttpAction::Put;
  put.url = server.Url("/echo");
  put.attachedFile = WriteFile(root / "upload.txt", "uploaded bytes");
  put.postData = "not sent";
  body = Fetch(put);
  EXPECT_NE(body.find("PUT /echo"), std::string::npos) << body;
  EXPECT_EQ(body.substr(body.size() - 14), "uploaded bytes");

  HttpRequest head;
  head.action = HttpAction::Head;
  head.url = server.Url("/echo");
  EXPECT_EQ(Fetch(head, &response), "");
  EXPECT_EQ(response.status, 200);
}

TEST_F(HttpTest, DownloadReplacesTheLocalFileOnlyWhenItSucceeds) {
  WriteFile(Files() + "/pkg/update.bin", std::string(300000, 'u'));
  LoopbackServer server(Files());
  HttpRequest request;
  request.url = server.Url("/files/pkg/update.bin");
  request.localFile = WriteFile(root / "dl/update.bin", "old");
  std::int64_t last = 0;
  web::HttpListener listener;
  listener.onData = [&](std::int64_t bytes, std::string_view text) {
    EXPECT_TRUE(text.empty());
    last = bytes;
  };
  web::Transfer(request, listener);
  EXPECT_EQ(ReadFile(root / "dl/update.bin"), std::string(300000, 'u'));
  EXPECT_EQ(last, 300000);

  // A 404 page is an error with the page as its text; the old file stays.
  WriteFile(root / "dl/update.bin", "old");
  request.url = server.Url("/files/pkg/missing.bin");
  std::string message;
  EXPECT_EQ(Failure(request, &message), WebError::Kind::Status);
  EXPECT_EQ(message, "<html><body>Not found</body></html>");
  EXPECT_EQ(ReadFile(root / "dl/update.bin"), "old");
  request.localFile = root / "dl/fresh.bin";
  EXPECT_EQ(Failure(request), WebError::Kind::Status);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "dl"), fs::directory_iterator()), 1);
}

TEST_F(HttpTest, FailuresAndRefusals) {
  LoopbackServer server(Files());
  const int closedPort = [] {
    LoopbackServer gone(".");
    return gone.Port();
  }();
  struct Case {
    const char* what;
    std::string url;
    WebError::Kind kind;
  } cases[] = {
      {"status 500", server.Url("/status/500"), WebError::Kind::Status},
      {"server down", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", WebError::Kind::Transport},
      {"ftp", "ftp://127.0.0.1/x", WebError::Kind::Refused},
      {"file", "file:///etc/passwd", WebError::Kind::Refused},
      {"no scheme", "127.0.0.1/x", WebError::Kind::Refused},
      {"redirect to file", server.Url("/redirect?to=file:///etc/passwd"), WebError::Kind::Transport},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = c.url;
    EXPECT_EQ(Failure(request), c.kind) << c.what;
  }
  HttpRequest injected;
  injected.url = server.Url("/echo");
  injected.headerLines = {"X-A: 1\r\nX-B: 2"};
  EXPECT_EQ(Failure(injected), WebError::Kind::Refused);

  // Redirects between http locations are followed.
  HttpRequest redirected;
  redirected.url = server.Url("/redirect?to=" + server.Url("/echo"));
  EXPECT_NE(Fetch(redirected).find("GET /echo"), std::string::npos);
}

TEST_F(HttpTest, ProxiesFromTheEnvironmentAreIgnored) {
  LoopbackServer server(Files());
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  HttpRequest request;
  request.url = server.Url("/echo");
  const std::string body = Fetch(request);
  ::unsetenv("http_proxy");
  ::unsetenv("ALL_PROXY");
  EXPECT_NE(body.find("GET /echo"), std::string::npos);
}

TEST_F(HttpTest, AbortEndsAnEndlessTransfer) {
  LoopbackServer server(Files());
  HttpRequest request;
  request.url = server.Url("/endless");
  std::int64_t received = 0;
  web::HttpListener listener;
  listener.onData = [&](std::int64_t bytes, std::string_view) { received = bytes; };
  listener.aborted = [&] { return received > 100000; };
  try {
    web::Transfer(request, listener);
    ADD_FAILURE() << "an endless body ended";
  } catch (const WebError& error) {
    EXPECT_EQ(error.kind(), WebError::Kind::Aborted);
  }
}

// An error reply is read up to its bound and no further, whatever bound the
// caller set: one that never ends does not hold the transfer.
TEST_F(HttpTest, AnErrorReplyThatNeverEndsIsCutAtItsBound) {
  LoopbackServer server(Files());
  for (const std::string path : {"/failing/503", "/failing/404/rumboInfo.ini"}) {
    SCOPED_TRACE(path);
    HttpRequest request;
    request.url = server.Url(path);
    request.localFile = root / "got";
    std::string message;
    try {
      web::Transfer(request);
      ADD_FAILURE() << "the transfer ended well";
    } catch (const WebError& error) {
      EXPECT_EQ(error.kind(), WebError::Kind::Status);
      EXPECT_EQ(error.status(), path == "/failing/503" ? 503 : 404);
      message = error.what();
    }
    EXPECT_EQ(message, std::string(16 << 10, 'x'));
    EXPECT_FALSE(fs::exists(root / "got"));
  }
}

// The caller's bound ends a body that drips, a cap ends one that never ends
// and refuses one declared too long, and none of them leaves a file behind.
TEST_F(HttpTest, BoundsEndDrippingEndlessAndHugeBodies) {
  LoopbackServer server(Files());
  fs::create_directories(root / "got");
  struct Case {
    const char* path;
    int timeoutSeconds;
    std::int64_t maxBytes;
    const char* says;
    std::int64_t mostWritten;
  } cases[] = {
      // Two seconds of a byte each half second; a busy machine may hand the
      // client a few more before it looks at its bound, never the drip's
      // megabyte.
      {"/drip/rumboInfo.ini", 2, 0, "timed out", 100},
      {"/endless/rumboInfo.ini", 0, 1 << 20, "larger than 1048576 bytes", 1 << 20},
      {"/huge/sparlo.rar", 0, 1 << 20, "larger than 1048576 bytes", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest request;
    request.url = server.Url(c.path);
    request.timeoutSeconds = c.timeoutSeconds;
    request.maxBytes = c.maxBytes;
    request.localFile = root / "got/file";
    std::int64_t written = 0;
    web::HttpListener listener;
    listener.onData = [&](std::int64_t bytes, std::string_view) { written = bytes; };
    try {
      web::Transfer(request, listener);
      ADD_FAILURE() << "the transfer ended well";
    } catch (const WebError& error) {
      EXPECT_EQ(error.kind(), WebError::Kind::Transport);
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    EXPECT_LE(written, c.mostWritten);
    EXPECT_TRUE(fs::is_empty(root / "got"));
  }
}

TEST_F(HttpTest, NamesWithBlanksAndSignsAreFetched) {
  const std::string name = "sparlo 1.0#beta%.rar";
  WriteFile(Files() + "/" + name, "archive");
  LoopbackServer server(Files());
  HttpRequest request;
  request.url = server.Url("/files/" + web::PercentEncodeSegment(name));
  EXPECT_EQ(Fetch(request), "archive");
  // A location typed with a blank travels escaped as well.
  WriteFile(Files() + "/my updates/a.txt", "a");
  request.url = server.Url("/files/my updates/a.txt");
  EXPECT_EQ(Fetch(request), "a");
  EXPECT_EQ(web::PercentEncodeSegment("a b/c:d"), "a%20b%2Fc%3Ad");
  EXPECT_EQ(web::EncodeLocation("http://h/a b/%41?x=\"\xC3\xA9"), "http://h/a%20b/%41?x=%22%C3%A9");
}

TEST_F(HttpTest, HttpsTrustsOnlyTheConfiguredAuthorityAndIsNeverDowngraded) {
  fs::create_directories(root / "tls");
  const auto trusted = web_testing::MakeTestCertificates(root / "tls");
  fs::create_directories(root / "other");
  const auto stranger = web_testing::MakeTestCertificates(root / "other");
  LoopbackServer plain(Files());
  LoopbackServer secure(Files(), trusted.certFile, trusted.keyFile);
  LoopbackServer untrusted(Files(), stranger.certFile, stranger.keyFile);
  HttpRequest request;
  request.url = secure.Url("/echo");
  EXPECT_EQ(Failure(request), WebError::Kind::Transport);  // the system's authorities do not know it
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "CAFile", trusted.caFile);
  EXPECT_NE(Fetch(request).find("GET /echo"), std::string::npos);
  request.url = untrusted.Url("/echo");
  EXPECT_EQ(Failure(request), WebError::Kind::Transport);
  // From https, a redirect to http is not followed; to https it is.
  request.url = secure.Url("/redirect?to=" + plain.Url("/echo"));
  EXPECT_EQ(Failure(request), WebError::Kind::Transport);
  request.url = secure.Url("/redirect?to=" + secure.Url("/echo"));
  EXPECT_NE(Fetch(request).find("GET /echo"), std::string::npos);
}

TEST(HttpText, HeaderLinesAndSchemes) {
  struct Case {
    const char* line;
    bool header;
    const char* name;
    const char* value;
  } cases[] = {
      {"Content-Length: 12\r\n", true, "Content-Length", "12"},
      {"X-Empty:", true, "X-Empty", ""},
      {"Location:  http://a/b:c ", true, "Location", "http://a/b:c"},
      {"HTTP/1.1 200 OK", false, "", ""},
      {": no name", false, "", ""},
      {"  folded: line", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string name, value;
    EXPECT_EQ(web::ParseHeaderLine(c.line, name, value), c.header) << c.line;
    if (c.header) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(value, c.value);
    }
  }
  EXPECT_EQ(web::LocationScheme(" HTTPS://x"), "https");
  EXPECT_EQ(web::LocationScheme("http://x"), "http");
  EXPECT_EQ(web::LocationScheme("httpx://x"), "");
  EXPECT_EQ(web::LocationScheme("ftp://x"), "");
}

}  // namespace

TEST(HttpText, CredentialsAreRedactedForLogs) {
  EXPECT_EQ(web::RedactedLocation("https://user:secret@host:8443/a@b"), "https://***@host:8443/a@b");
  EXPECT_EQ(web::RedactedLocation("http://host/path?x=@"), "http://host/path?x=@");
  EXPECT_EQ(web::RedactedLocation("/srv/updates"), "/srv/updates");
}
