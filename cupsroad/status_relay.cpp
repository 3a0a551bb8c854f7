/*
 * Puts a pipe in front of standard error and copies what arrives there, on a thread, to a
 * duplicate of the old standard error kept in `status_`. Pass does the copying under `mutex_`,
 * which LastWord and LastError also take, and it notes the text of the last "ERROR: " line. Finish
 * wakes the thread through `wake_`, then joins it; the destructor calls it before closing the
 * descriptors.
 */
#include "status_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr std::string_view kError = "ERROR: ";

// False once the other end is gone. The backend's end is a socket, which
// a write to after its end only fails; another (a terminal) is written.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a send to a closed socket fail instead of raising SIGPIPE; ENOTSOCK falls
    // back to write.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StatusRelay::StatusRelay(bool active) {
  if (!active) return;
  int relay[2];
  if (::pipe2(relay, O_CLOEXEC) != 0) return;
  // The minimum of 3 keeps `status_` off descriptors 0 to 2.
  if (::pipe2(wake_, O_CLOEXEC) != 0 || (status_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) < 0) {
    for (int fd : {relay[0], relay[1], wake_[0], wake_[1]}) ::close(fd);
    wake_[0] = wake_[1] = -1;
    return;
  }
  // Flushing first sends bytes already buffered by stdio to the old standard error, before dup2
  // redirects it.
  std::fflush(stderr);
  ::dup2(relay[1], STDERR_FILENO);  // inherited by what this program starts
  ::close(relay[1]);
  read_ = relay[0];
  thread_ = std::thread([this] { Relay(); });
}

StatusRelay::~StatusRelay() {
  Finish();
  for (int fd : {read_, wake_[0], wake_[1], status_})
    if (fd >= 0) ::close(fd);
}

void StatusRelay::Relay() {
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{read_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A wake stops the loop even when data waits; the drain below copies that data.
    if (fds[1].revents != 0) break;
    const ssize_t n = ::read(read_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    Pass(buffer, static_cast<std::size_t>(n));
  }
  // What was written before the wake is in the pipe already.
  ::fcntl(read_, F_SETFL, O_NONBLOCK);
  // Non-blocking reads stop at an empty pipe even while started programs still hold its write end.
  for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) Pass(buffer, static_cast<std::size_t>(n));
}

void StatusRelay::Pass(const char* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (status_ >= 0 && !WriteAll(status_, data, size)) {
    ::close(status_);
    status_ = -1;
  }
  line_.append(data, size);
  // Only complete lines are checked; a partial line stays in `line_`. For example, "ERROR: out of
  // paper\n" sets `lastError_` to "out of paper".
  for (std::size_t end; (end = line_.find('\n')) != std::string::npos; line_.erase(0, end + 1))
    if (std::string_view(line_).substr(0, end).starts_with(kError))
      lastError_ = line_.substr(kError.size(), end - kError.size());
  if (line_.size() > 65536) line_.clear();  // no line is that long
}

void StatusRelay::LastWord(const std::string& line) {
  std::fflush(stderr);
  std::lock_guard lock(mutex_);
  if (status_ < 0) return;
  if (!line.empty()) WriteAll(status_, line.data(), line.size());
  ::close(status_);
  status_ = -1;
}

std::string StatusRelay::LastError() {
  std::fflush(stderr);
  std::lock_guard lock(mutex_);
  return lastError_;
}

void StatusRelay::Finish() {
  if (!thread_.joinable()) return;
  std::fflush(stderr);
  // One byte on `wake_` makes the thread's poll return.
  WriteAll(wake_[1], "x", 1);
  thread_.join();
}
