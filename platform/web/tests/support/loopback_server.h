// A loopback HTTP or HTTPS server (python3's http.server) for tests, and a
// throwaway certificate authority made with the openssl command.
#pragma once
#include <string>

namespace web_testing {

class LoopbackServer {
 public:
  // Serves the files below `root` at /files/; with a certificate and key, over TLS.
  explicit LoopbackServer(const std::string& root, const std::string& certFile = "", const std::string& keyFile = "");
  // Closes the server's input, which ends it, and waits for it.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // "<scheme>://127.0.0.1:<port><path>"
  std::string Url(const std::string& path) const;

 private:
  bool tls_;
  int pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

struct TestCertificates {
  std::string caFile;    // the authority's certificate (PEM)
  std::string certFile;  // the server's, for 127.0.0.1 and localhost, signed by it
  std::string keyFile;
};
// Writes a new authority and server certificate into `folder`.
TestCertificates MakeTestCertificates(const std::string& folder);

}  // namespace web_testing
