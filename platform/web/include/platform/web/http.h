// HTTP and HTTPS transfers (the internet components' stand-in) on libcurl.
// Only http:// and https:// locations are fetched, each by its own scheme;
// redirects go only to http and https, and never from https to http.
// Certificates are always verified against the CA file named in
// HKLM\SOFTWARE\Tovik\Platform "CAFile" (the system's when empty). A proxy,
// tunnel or SOCKS server is used only when the request names one (never
// from the environment). A status of 400 or more is an error.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

enum class HttpAction { Get = 1, Post = 2, Put = 3, Head = 4 };
enum class FirewallType { None = 0, Tunnel = 1, Socks4 = 2, Socks5 = 3 };

struct HttpRequest {
  HttpAction action = HttpAction::Get;
  std::string url;
  std::string user, password;
  std::string proxyServer;
  int proxyPort = 80;
  std::string proxyUser, proxyPassword;
  FirewallType firewallType = FirewallType::None;
  std::string firewallHost;
  int firewallPort = 0;
  std::string firewallUser, firewallPassword;
  std::string contentType = "application/x-www-form-urlencoded";
  std::string postData;  // the body of a POST
  std::string httpVersion = "Http/1.0";
  std::string userAgent = "MOSS";
  std::string acceptTypes;
  std::vector<std::string> headerLines;  // further "Name: value" lines
  // Bounds the whole transfer, connection included. 0: no whole bound of
  // the caller's, but a transfer that moves less than 512 bytes a second
  // for 60 s fails, and none lasts longer than an hour.
  int timeoutSeconds = 0;
  // The most bytes of body taken (0: no cap): a body declared larger is
  // refused before it arrives, one that grows past it ends the transfer.
  std::int64_t maxBytes = 0;
  bool followRedirects = true;
  // The body is written here: into a new file beside it that replaces it
  // only when the whole transfer succeeded.
  std::string localFile;
  std::string attachedFile;  // the body of a PUT (or of a POST without post data)
};

struct HttpListener {
  // Each response header as it arrives.
  std::function<void(const std::string& name, const std::string& value)> onHeader;
  // Each piece of the body with the bytes received so far; the text is
  // empty when the body goes to a local file.
  std::function<void(std::int64_t bytes, std::string_view text)> onData;
  // Asked many times a second while the transfer waits or moves; true
  // ends the transfer with an abort.
  std::function<bool()> aborted;
};

struct HttpResponse {
  long status = 0;
  std::string statusLine;  // "HTTP/1.1 200 OK"
  std::vector<std::pair<std::string, std::string>> headers;  // of the final response
};

class WebError : public std::runtime_error {
 public:
  enum class Kind { Transport, Status, Aborted, Refused };
  WebError(Kind kind, long status, const std::string& message)
      : std::runtime_error(message), kind_(kind), status_(status) {}
  Kind kind() const { return kind_; }
  long status() const { return status_; }  // for Kind::Status

 private:
  Kind kind_;
  long status_;
};

// Runs one transfer. WebError: Transport (with libcurl's description),
// Status (400 or more; the message is the body, of which at most 16 KiB is
// read: a longer one ends the transfer there), Aborted, Refused (a location
// that is not http or https, a bad setting).
HttpResponse Transfer(const HttpRequest& request, const HttpListener& listener = {});

// "Name: value" of a response header line, both trimmed; false for the
// status line, a blank line or a line without a colon.
bool ParseHeaderLine(std::string_view line, std::string& name, std::string& value);

// "http" or "https" (lower case) for a location with that scheme, else empty.
std::string LocationScheme(std::string_view url);

// `text` with every byte outside RFC 3986's unreserved set written as %XX:
// a file name made one segment of a location's path.
std::string PercentEncodeSegment(std::string_view text);

// The location with the bytes that cannot travel in a request line (blanks,
// controls, quotes, non-ASCII and the like) written as %XX; reserved
// characters and existing escapes are kept.
std::string EncodeLocation(std::string_view url);

// The location with any "user:password@" part replaced by "***@", for logs.
std::string RedactedLocation(std::string_view url);

}  // namespace web
