#include "keeper_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "cups_road.h"

KeeperChannel::KeeperChannel() {
  const char* text = std::getenv(cups_road::kQueueChannelVariable);
  if (text == nullptr) return;
  ::unsetenv(cups_road::kQueueChannelVariable);  // nothing this program starts has it
  int fd = -1;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, fd);
  int type = 0;
  socklen_t size = sizeof type;
  if (error != std::errc() || stop != end || fd < 3 || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0)
    return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  fd_ = fd;
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

KeeperChannel::~KeeperChannel() {
  if (fd_ >= 0) ::close(fd_);
  if (wake_ >= 0) ::close(wake_);
}

void KeeperChannel::Say(char letter) { cups_road::SendWords(fd_, {&letter, 1}); }

void KeeperChannel::SayEnd(char end, const std::string& reason) {
  SayLine(cups_road::word::kEnded, std::string(1, end) + reason);
}

void KeeperChannel::SayLine(char letter, const std::string& text) {
  cups_road::SendWords(fd_, cups_road::LineWord(letter, text));
}

void KeeperChannel::Hear(std::chrono::milliseconds wait) {
  if (fd_ < 0) return;
  if (wait.count() > 0) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (::poll(fds, 2, static_cast<int>(wait.count())) < 0 && errno == EINTR) {
    }
    std::uint64_t woken = 0;
    if (fds[1].revents != 0) (void)!::read(wake_, &woken, sizeof woken);
  }
  std::lock_guard lock(mutex_);
  Read();
}

void KeeperChannel::Wake() {
  const std::uint64_t one = 1;
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
}

bool KeeperChannel::QueueLetGo() {
  std::lock_guard lock(mutex_);
  Read();
  return letGo_;
}

bool KeeperChannel::BackendGone() {
  std::lock_guard lock(mutex_);
  Read();
  return gone_;
}

// Under the lock: what is there, without waiting.
void KeeperChannel::Read() {
  char buffer[256];
  for (ssize_t n; fd_ >= 0 && (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    for (const cups_road::Word& word : reader_.Feed({buffer, static_cast<std::size_t>(n)})) {
      letGo_ = letGo_ || word.letter == cups_road::word::kQueueLetGo;
      gone_ = gone_ || word.letter == cups_road::word::kBackendGone;
    }
  }
}
