#include "loopback_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace web_testing {

LoopbackServer::LoopbackServer(const std::string& root, const std::string& certFile, const std::string& keyFile)
    : tls_(!certFile.empty()) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
  std::vector<std::string> args{"python3", LOOPBACK_SERVER_SCRIPT, "--root", root};
  if (tls_) args.insert(args.end(), {"--cert", certFile, "--key", keyFile});
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("python3", argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  // The first line is the port; the server listens before it prints it.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  port_ = std::atoi(line.c_str());
  EXPECT_GT(port_, 0) << "the loopback server did not start";
}

LoopbackServer::~LoopbackServer() {
  if (input_ >= 0) ::close(input_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

TestCertificates MakeTestCertificates(const std::string& folder) {
  using testing_support::RunProgram;
  TestCertificates c{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
  const std::string caKey = folder + "/ca.key", csr = folder + "/server.csr", ext = folder + "/server.ext";
  testing_support::WriteFile(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
  const std::string log = folder + "/openssl.log";
  EXPECT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", caKey, "-out", c.caFile, "-days", "2", "-subj", "/CN=Sparlo Test CA", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                       "", log, true),
            0);
  EXPECT_EQ(RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        c.keyFile, "-out", csr, "-subj", "/CN=localhost"},
                       "", log, true),
            0);
  EXPECT_EQ(RunProgram({"openssl", "x509", "-req", "-in", csr, "-CA", c.caFile, "-CAkey", caKey, "-CAcreateserial", "-out",
                        c.certFile, "-days", "2", "-extfile", ext},
                       "", log, true),
            0);
  return c;
}

}  // namespace web_testing
