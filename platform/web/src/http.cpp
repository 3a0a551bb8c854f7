/*
 * Runs a single HTTP or HTTPS transfer on a libcurl easy handle built from an HttpRequest. While
 * curl_easy_perform runs, curl calls WriteHeader, WriteBody and Progress, and all three work on
 * one Sink. The Sink collects the final response's headers, counts and writes the body, keeps at
 * most 16 KiB of an error body, and writes a local file's data to a temporary file. After the
 * transfer the results are checked in a fixed order: abort, HTTP status, size cap, header count,
 * write failure, then libcurl's result. Only when all of them pass does Commit move the temporary
 * file into place; on any throw the Sink's destructor closes and deletes it.
 */
#include "platform/web/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/platform_settings.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace web {

namespace {

// An error reply is read only as far as it is shown and logged.
constexpr std::size_t kMaxErrorBody = 16 << 10;
// This caps the headers kept for one response; the count starts over at each status line, because
// Header clears the list.
constexpr std::size_t kMaxHeaders = 1000;
// Without a bound of the caller's: the stall window, the slowest pace that
// counts as moving, and the longest any transfer may last.
constexpr int kDefaultTimeoutSeconds = 60;
// Used only when the caller sets no timeout.
constexpr long kSlowestBytesPerSecond = 512;
constexpr long kLongestTransferSeconds = 3600;

// Refused errors always carry status 0.
[[noreturn]] void Refuse(const std::string& message) { throw WebError(WebError::Kind::Refused, 0, message); }

// HKLM\SOFTWARE\Tovik\Platform "CAFile"; empty when not set.
std::string ConfiguredCaFile() { return platform::PlatformText("CAFile").value_or(""); }

// Compares byte by byte, ignoring ASCII case, and strings of different lengths never match. So
// "HTTP/1.0" picks HTTP 1.0 just as "Http/1.0" does.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Where the body goes while the transfer runs.
struct Sink {
  // Holds references to Transfer's arguments; it is a local of Transfer, so it never outlives
  // them.
  Sink(const HttpRequest& r, const HttpListener& l) : request(r), listener(l) {}
  const HttpRequest& request;
  const HttpListener& listener;
  HttpResponse response;
  // file and temporary are set only by OpenFile. Until Commit clears temporary, the destructor
  // removes the partial file and leaves localFile untouched.
  win::HANDLE file = win::INVALID_HANDLE_VALUE;
  std::string temporary;
  std::string errorBody;
  std::int64_t bytes = 0;
  bool writeFailed = false;
  bool tooLarge = false;
  bool tooManyHeaders = false;
  // The code from the latest status line; at 400 or more, body bytes count as error text instead
  // of body.
  long status = 0;

  ~Sink() {
    if (file != win::INVALID_HANDLE_VALUE) win::CloseHandle(file);
    if (!temporary.empty()) win::DeleteFileA(temporary.c_str());
  }

  // The folder is everything before the last '/', or "." when there is none. For "out/page.htm"
  // the temporary file lands in "out", beside the target it will replace.
  void OpenFile() {
    const auto slash = request.localFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : request.localFile.substr(0, slash);
    char name[4096] = {};
    if (win::GetTempFileNameA(folder.c_str(), "web", 0, name) == 0) Refuse("Cannot write file '" + request.localFile + "'");
    temporary = name;
    // GetTempFileNameA with a unique value of 0 creates the file, which is why it is opened here
    // with TRUNCATE_EXISTING.
    file = win::CreateFileA(name, win::GENERIC_WRITE, 0, nullptr, win::TRUNCATE_EXISTING, 0, nullptr);
    if (file == win::INVALID_HANDLE_VALUE) Refuse("Cannot write file '" + request.localFile + "'");
  }

  // Does nothing when no local file was opened. The handle is closed before the move, and a
  // failure at either step is reported as a Transport error.
  void Commit() {
    if (temporary.empty()) return;
    const bool closed = win::CloseHandle(file);
    file = win::INVALID_HANDLE_VALUE;
    if (!closed || !win::MoveFileExA(temporary.c_str(), request.localFile.c_str(), win::MOVEFILE_REPLACE_EXISTING))
      throw WebError(WebError::Kind::Transport, 0, "Cannot write file '" + request.localFile + "'");
    temporary.clear();
  }

  // Returning false makes WriteBody report a short write, and libcurl then ends the transfer.
  bool Body(const char* data, std::size_t size) {
    if (status >= 400) {
      // The rest of a longer one (or of one that never ends) is not waited for.
      const std::size_t room = kMaxErrorBody - errorBody.size();
      errorBody.append(data, std::min(size, room));
      return size <= room;
    }
    // The count includes the piece before the cap is checked, so a piece that crosses the cap is
    // never written. With maxBytes 1000, 900 bytes so far and a 200-byte piece, bytes becomes 1100
    // and the transfer stops.
    bytes += std::int64_t(size);
    if (request.maxBytes > 0 && bytes > request.maxBytes) {
      tooLarge = true;
      return false;
    }
    if (file != win::INVALID_HANDLE_VALUE) {
      win::DWORD written = 0;
      // A short write counts as a failure, just as a failed call does.
      if (!win::WriteFile(file, data, win::DWORD(size), &written, nullptr) || written != size) {
        writeFailed = true;
        return false;
      }
      if (listener.onData) listener.onData(bytes, {});
    } else if (listener.onData) {
      listener.onData(bytes, std::string_view(data, size));
    }
    return true;
  }

  void Header(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() >= 5 && SameText(line.substr(0, 5), "HTTP/")) {
      // A new response (after a redirect or a 100 Continue) starts over.
      response.statusLine.assign(line);
      response.headers.clear();
      const auto blank = line.find(' ');
      // Takes the three characters after the first blank: "HTTP/1.1 404 Not Found" gives 404, and
      // a line without a blank gives 0.
      status = blank == std::string_view::npos ? 0 : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
      return;
    }
    std::string name, value;
    if (!ParseHeaderLine(line, name, value)) return;
    // Once the cap is reached, the header is dropped and the flag makes WriteHeader return 0,
    // which ends the transfer.
    if (response.headers.size() >= kMaxHeaders) {
      tooManyHeaders = true;
      return;
    }
    response.headers.emplace_back(name, value);
    if (listener.onHeader) listener.onHeader(name, value);
  }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* sink) {
  // Any return other than size * count makes libcurl fail the transfer with a write error.
  return static_cast<Sink*>(sink)->Body(data, size * count) ? size * count : 0;
}

std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* sink) {
  auto* s = static_cast<Sink*>(sink);
  s->Header(std::string_view(data, size * count));
  return s->tooManyHeaders ? 0 : size * count;
}

int Progress(void* sink, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& aborted = static_cast<Sink*>(sink)->listener.aborted;
  // A nonzero return makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK.
  return aborted && aborted() ? 1 : 0;
}

// The reader of an attached file.
std::size_t ReadAttached(char* buffer, std::size_t size, std::size_t count, void* file) {
  // A read of 0 bytes tells libcurl the upload is complete; a failed read aborts it.
  win::DWORD read = 0;
  if (!win::ReadFile(static_cast<win::HANDLE>(file), buffer, win::DWORD(size * count), &read, nullptr))
    return CURL_READFUNC_ABORT;
  return read;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct HandleCloser {
  void operator()(void* h) const {
    if (h) win::CloseHandle(static_cast<win::HANDLE>(h));
  }
};

// For example, "host" and 8080 give "host:8080".
std::string HostAndPort(const std::string& host, int port) { return host + ":" + std::to_string(port); }

}  // namespace

HttpResponse Transfer(const HttpRequest& request, const HttpListener& listener) {
  static std::once_flag once;
  // curl_global_init is not thread-safe, so call_once makes sure only the first call into Transfer
  // runs it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::string scheme = LocationScheme(request.url);
  // The scheme is checked before any handle exists, so a bad location fails as Refused and
  // allocates nothing.
  if (scheme.empty()) Refuse("Only http and https locations can be fetched");
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw WebError(WebError::Kind::Transport, 0, "Out of memory");
  CURL* c = curl.get();
  Sink sink(request, listener);
  char errorText[CURL_ERROR_SIZE] = {};

  const std::string url = EncodeLocation(request.url);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // The transfer may use only the scheme of the location it was given.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  // An https transfer never continues over http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // A value of 2 makes libcurl check that the certificate's name matches the host, on top of
  // verifying the peer.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string caFile = ConfiguredCaFile();
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  // This keeps libcurl from using signals, which is required when transfers run on several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

  // Credentials are sent when either the user or the password is set.
  if (!request.user.empty() || !request.password.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
  }
  // No proxy unless one is set here: the environment's proxy variables are ignored.
  std::string proxy;
  long proxyType = CURLPROXY_HTTP;
  std::string proxyUser, proxyPassword;
  // When a firewall is set, it takes precedence and any proxyServer setting is ignored.
  if (request.firewallType != FirewallType::None) {
    if (request.firewallHost.empty()) Refuse("The firewall has no host");
    proxy = HostAndPort(request.firewallHost, request.firewallPort);
    proxyUser = request.firewallUser;
    proxyPassword = request.firewallPassword;
    if (request.firewallType == FirewallType::Tunnel) curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (request.firewallType == FirewallType::Socks4) proxyType = CURLPROXY_SOCKS4;
    // With the _HOSTNAME variant, the SOCKS5 server resolves the host name itself.
    if (request.firewallType == FirewallType::Socks5) proxyType = CURLPROXY_SOCKS5_HOSTNAME;
  } else if (!request.proxyServer.empty()) {
    proxy = HostAndPort(request.proxyServer, request.proxyPort);
    proxyUser = request.proxyUser;
    proxyPassword = request.proxyPassword;
  }
  curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(c, CURLOPT_PROXYTYPE, proxyType);
  if (!proxyUser.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
  }

  // Only "Http/1.0", in any case, selects HTTP 1.0; any other text, including an empty string,
  // gets 1.1.
  const bool http10 = SameText(request.httpVersion, "Http/1.0");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&](const std::string& line) {
    // A line break inside a setting would start a header of its own.
    if (line.find_first_of("\r\n") != std::string::npos) Refuse("A header line holds a line break");
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  if (!request.acceptTypes.empty()) addHeader("Accept: " + request.acceptTypes);
  for (const auto& line : request.headerLines)
    if (!line.empty()) addHeader(line);

  std::unique_ptr<void, HandleCloser> attached;
  // The handle is kept in attached so it is closed on every exit. The size is put together from
  // two 32-bit words: a high word of 1 and a low word of 0 give 4294967296 bytes.
  auto attach = [&] {
    win::HANDLE file = win::CreateFileA(request.attachedFile.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                        win::OPEN_EXISTING, 0, nullptr);
    if (file == win::INVALID_HANDLE_VALUE) Refuse("Cannot read file '" + request.attachedFile + "'");
    attached.reset(file);
    win::DWORD high = 0;
    const win::DWORD low = win::GetFileSize(file, &high);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadAttached);
    curl_easy_setopt(c, CURLOPT_READDATA, static_cast<void*>(file));
    return curl_off_t(std::uint64_t(high) << 32 | low);
  };
  switch (request.action) {
    case HttpAction::Get: curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); break;
    case HttpAction::Head: curl_easy_setopt(c, CURLOPT_NOBODY, 1L); break;
    case HttpAction::Post:
      addHeader("Content-Type: " + request.contentType);
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      // An attached file is used as a POST body only when postData is empty.
      if (request.postData.empty() && !request.attachedFile.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, attach());
      } else {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.postData.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.postData.c_str());
      }
      break;
    case HttpAction::Put:
      addHeader("Content-Type: " + request.contentType);
      curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, request.attachedFile.empty() ? curl_off_t(0) : attach());
      break;
    default: Refuse("Unsupported action " + std::to_string(int(request.action)));
  }
  // The header list is handed to libcurl only after the switch, so the Content-Type lines added
  // for POST and PUT are part of it.
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  if (request.timeoutSeconds > 0) {
    // With a caller's bound, connecting gets the smaller of that bound and 60 s: a bound of 20
    // gives 20 and 20, and a bound of 300 gives 60 to connect and 300 overall.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min<long>(request.timeoutSeconds, kDefaultTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(request.timeoutSeconds));
  } else {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(kDefaultTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kSlowestBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(kDefaultTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kLongestTransferSeconds);
  }
  // A declared length past the cap is refused before any of the body comes.
  if (request.maxBytes > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));

  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
  // Progress is called only while NOPROGRESS is 0, so the abort check depends on this setting.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);

  // A HEAD has no body, so it opens no temporary file. Opening before perform means a folder that
  // cannot be written fails before any network traffic.
  if (!request.localFile.empty() && request.action != HttpAction::Head) sink.OpenFile();
  const CURLcode result = curl_easy_perform(c);
  long status = 0;
  // The code of the last response, or 0 when none arrived.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // An abort is reported first, even over an error status. A status of 400 or more is reported
  // before the size and write checks, so an error body cut at 16 KiB still comes back as a Status
  // error.
  if (result == CURLE_ABORTED_BY_CALLBACK) throw WebError(WebError::Kind::Aborted, status, "Operation aborted");
  if (status >= 400) throw WebError(WebError::Kind::Status, status, sink.errorBody);
  if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    throw WebError(WebError::Kind::Transport, status,
                   "The reply is larger than " + std::to_string(request.maxBytes) + " bytes");
  if (sink.tooManyHeaders) throw WebError(WebError::Kind::Transport, status, "Too many response headers");
  if (sink.writeFailed) throw WebError(WebError::Kind::Transport, status, "Cannot write file '" + request.localFile + "'");
  if (result != CURLE_OK)
    throw WebError(WebError::Kind::Transport, status, errorText[0] ? errorText : curl_easy_strerror(result));
  // Runs only after every check above has passed, so a failed transfer never replaces the
  // destination file.
  sink.Commit();
  sink.response.status = status;
  return std::move(sink.response);
}

}  // namespace web
