#include "updater/ips_http_transfer.h"

#include "framework6/rtl/exceptions.h"
#include "platform/web/http.h"
#include "updater/url.h"

namespace rumbo {

namespace {

web::HttpAction ActionOf(const fw6::TObject* transfer, int action) {
  switch (action) {
    case CAbstractHTTPTransfer::haGet: return web::HttpAction::Get;
    case CAbstractHTTPTransfer::haPost: return web::HttpAction::Post;
    case CAbstractHTTPTransfer::haPut: return web::HttpAction::Put;
    case CAbstractHTTPTransfer::haHead: return web::HttpAction::Head;
    default: throw fw6::CUnsupportedOperationException(transfer, "Run(" + std::to_string(action) + ")");
  }
}

// The lines of a CR LF separated text, without empty ones.
void AddLines(std::vector<std::string>& lines, const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Closing tags at line ends are joined to the next line.
void JoinClosingTags(std::string& text) {
  for (std::size_t at = text.find("</\r\n"); at != std::string::npos; at = text.find("</\r\n", at + 2))
    text.erase(at + 2, 2);
}

}  // namespace

void CIpsHTTPTransfer::DoExecute() {
  web::HttpRequest request;
  request.action = ActionOf(this, Action);
  // A secure transfer is made https; a given https is never made http.
  request.url = CUrl::Normalize(Secure ? CUrl::Https : CUrl::Http, URL, Secure);
  request.user = User;
  request.password = Password;
  request.proxyServer = ProxyServer;
  request.proxyPort = ProxyPort;
  request.proxyUser = ProxyUser;
  request.proxyPassword = ProxyPassword;
  request.firewallType = web::FirewallType(FirewallType);
  if (FirewallType != fwNone) {
    request.firewallHost = FirewallHost;
    request.firewallPort = FirewallPort;
    request.firewallUser = FirewallUser;
    request.firewallPassword = FirewallPassword;
  }
  request.contentType = ContentType;
  if (Action == haPost) request.postData = PostData;
  request.httpVersion = HttpVersion;
  AddLines(request.headerLines, OtherHeaders);
  request.userAgent = UserAgent;
  request.acceptTypes = AcceptTypes;
  for (int i = 0; i < HeaderLines().Count(); ++i) AddLines(request.headerLines, HeaderLines().Get(i));
  request.timeoutSeconds = Timeout;
  request.maxBytes = MaxContentLength;
  request.followRedirects = FollowRedirects;
  request.localFile = LocalFile;
  request.attachedFile = AttachedFile;

  bool stopped = false;
  web::HttpListener listener;
  listener.onHeader = [this](const std::string& name, const std::string& value) { AddResponseHeader(name, value); };
  listener.onData = [&](std::int64_t bytes, std::string_view text) {
    if (!ReceiveData(bytes, std::string(text))) stopped = true;
  };
  listener.aborted = [&] {
    if (OnWait) OnWait();
    return stopped || IsAborted();
  };
  ResponseHeaders().Clear();
  try {
    const web::HttpResponse response = web::Transfer(request, listener);
    // The final reply's headers replace those of any redirect before it.
    ResponseHeaders().Clear();
    for (const auto& [name, value] : response.headers) ResponseHeaders().Add(name + "=" + value);
    StatusLine = response.statusLine;
  } catch (const web::WebError& error) {
    switch (error.kind()) {
      case web::WebError::Kind::Status:
        StatusLine = "HTTP " + std::to_string(error.status());
        ResponseText += "HTTP Error " + std::to_string(error.status()) + "\r\n" + error.what();
        break;
      case web::WebError::Kind::Aborted:
        if (!IsAborted()) DoAbort(this);
        break;
      default: NotifyError(this, error.what(), -1);
    }
  }
  JoinClosingTags(ResponseText);
}

}  // namespace rumbo
