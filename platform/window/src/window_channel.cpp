/*
 * Carries window requests between processes of one Linux user over abstract Unix stream sockets.
 * Listen, Connect and Accept make non-blocking sockets and refuse peers whose credentials show
 * another user. ListeningProcesses finds peers by scanning the kernel's socket table for the
 * CurrentKey prefix. A request is a fixed header struct followed by the class and title bytes, and
 * a reply is a fixed struct. Every read or write polls against one steady-clock deadline, so a
 * silent peer ends the call with false.
 */
#include "window_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/machine_root.h"
#include "platform/text_hash.h"

namespace win::window_channel {

namespace {

constexpr std::uint32_t kMagic = 0x4E575053;  // "SPWN"
constexpr char kPrefix[] = "tovik-sparlo-window/";

// Holds 48 bytes with no padding between fields. Its bytes are sent as they are, so both ends must
// share this layout, and the class and title bytes follow it directly.
struct RequestFrame {
  std::uint32_t magic, kind;
  std::uint64_t window;
  std::uint32_t message, flags;  // flags: 1 any class, 2 any title
  std::uint64_t wParam;
  std::int64_t lParam;
  std::uint32_t classLength, titleLength;
};

struct ReplyFrame {
  std::uint32_t magic, ok;
  std::int64_t result;
};

// The length counts the leading zero byte and the name but no terminator, so a 10-character name
// gives offsetof(sun_path) plus 11. A name longer than sun_path minus one byte is cut.
sockaddr_un AbstractAddress(const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t n = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), n);  // sun_path[0] = 0: abstract
  length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
  return address;
}

// Compares the peer's user id, as the kernel recorded it for the connection, with our effective
// one; a failed query counts as another user.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

int Remaining(Clock::time_point deadline) {
  // Rounded up, so that a wait that runs out has reached the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped to 1 << 30 so a far deadline fits poll's int timeout. A deadline already passed gives
  // 0, so poll only checks once.
  return left <= 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

// True once poll reports any event, including an error or hang-up, which then shows as a failed
// send or recv. An interrupted poll is retried with the time still left.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, Remaining(deadline));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool WriteAll(const Socket& s, const void* data, std::size_t size, Clock::time_point deadline) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!WaitFor(s.Fd(), POLLOUT, deadline)) return false;
    const ssize_t n = send(s.Fd(), p, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool ReadAll(const Socket& s, void* data, std::size_t size, Clock::time_point deadline) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    if (!WaitFor(s.Fd(), POLLIN, deadline)) return false;
    const ssize_t n = recv(s.Fd(), p, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// Non-blocking, so each send, recv and pending connect first waits in poll; close-on-exec, so
// started processes do not inherit it.
Socket NewSocket() {
  return Socket(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

}  // namespace

Socket::~Socket() {
  if (fd_ >= 0) close(fd_);
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// The value is 16 hex digits of the 64-bit hash of machine root and user joined by a newline; the
// 17th byte holds snprintf's terminator.
std::string CurrentKey() {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(platform::TextHash64(platform::MachineRoot() + '\n' + platform::CurrentUser())));
  return hex;
}

std::string SocketName(const std::string& key, DWORD pid) { return kPrefix + key + "/" + std::to_string(pid); }

std::vector<DWORD> ListeningProcesses(const std::string& key) {
  // Abstract names show as "@name" in the last column.
  const std::string wanted = std::string("@") + kPrefix + key + "/";
  std::vector<DWORD> pids;
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) {
    const std::size_t at = line.find(wanted);
    // The pid is whatever follows the prefix up to the end of the line, and an empty remainder is
    // skipped. For a line ending in the prefix, the key, a slash and 4242, the pid is 4242.
    if (at == std::string::npos || at + wanted.size() >= line.size()) continue;
    const std::string digits = line.substr(at + wanted.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const DWORD pid = DWORD(std::stoul(digits));
    bool seen = false;
    // The same name can show on several lines, so each pid is listed once, in the order first
    // seen.
    for (DWORD p : pids) seen = seen || p == pid;
    if (!seen) pids.push_back(pid);
  }
  return pids;
}

Socket Listen(const std::string& name) {
  Socket s = NewSocket();
  if (!s.Valid()) return s;
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, length);
  // bind fails when the abstract name is already bound, so a second listener for a name gets an
  // invalid socket; up to 16 connections may wait.
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(s.Fd(), 16) != 0) return Socket();
  return s;
}

Socket Connect(const std::string& name) {
  Socket s = NewSocket();
  if (!s.Valid()) return s;
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, length);
  if (connect(s.Fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // A full backlog answers EAGAIN; the peer then counts as busy.
    if (errno != EINPROGRESS) return Socket();
    // On the non-blocking socket the connection may still be pending; it gets at most two seconds
    // to become writable.
    if (!WaitFor(s.Fd(), POLLOUT, Clock::now() + std::chrono::seconds(2))) return Socket();
  }
  // The credential check needs an established connection, so a listener of another user under this
  // name is dropped only here.
  if (!SameUser(s.Fd())) return Socket();
  return s;
}

Socket Accept(const Socket& listener) {
  // With no waiting connection accept4 returns -1, which gives an invalid Socket; a peer of
  // another user is closed as its Socket goes.
  Socket s(accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (s.Valid() && !SameUser(s.Fd())) return Socket();
  return s;
}

bool WriteRequest(const Socket& s, const Request& r, Clock::time_point deadline) {
  if (r.className.size() > kLongestText || r.title.size() > kLongestText) return false;
  const RequestFrame frame{kMagic,
                           std::uint32_t(r.kind),
                           r.window,
                           r.message,
                           std::uint32_t((r.anyClass ? 1 : 0) | (r.anyTitle ? 2 : 0)),
                           r.wParam,
                           r.lParam,
                           std::uint32_t(r.className.size()),
                           std::uint32_t(r.title.size())};
  std::string bytes(reinterpret_cast<const char*>(&frame), sizeof frame);
  bytes += r.className;
  bytes += r.title;
  return WriteAll(s, bytes.data(), bytes.size(), deadline);
}

bool ReadRequest(const Socket& s, Request& r, Clock::time_point deadline) {
  RequestFrame frame{};
  if (!ReadAll(s, &frame, sizeof frame, deadline) || frame.magic != kMagic) return false;
  // The header is checked before any text is read: kind must be 1 to 4, flags at most 3 and each
  // length at most kLongestText. This bounds the two string allocations to 256 bytes each.
  if (frame.kind < 1 || frame.kind > 4 || frame.flags > 3) return false;
  if (frame.classLength > kLongestText || frame.titleLength > kLongestText) return false;
  r.kind = Kind(frame.kind);
  r.window = frame.window;
  r.message = frame.message;
  r.wParam = frame.wParam;
  r.lParam = frame.lParam;
  r.anyClass = (frame.flags & 1) != 0;
  r.anyTitle = (frame.flags & 2) != 0;
  r.className.assign(frame.classLength, '\0');
  r.title.assign(frame.titleLength, '\0');
  return ReadAll(s, r.className.data(), r.className.size(), deadline) && ReadAll(s, r.title.data(), r.title.size(), deadline);
}

bool WriteReply(const Socket& s, const Reply& r, Clock::time_point deadline) {
  const ReplyFrame frame{kMagic, r.ok ? 1u : 0u, r.result};
  return WriteAll(s, &frame, sizeof frame, deadline);
}

bool ReadReply(const Socket& s, Reply& r, Clock::time_point deadline) {
  ReplyFrame frame{};
  if (!ReadAll(s, &frame, sizeof frame, deadline) || frame.magic != kMagic || frame.ok > 1) return false;
  r.ok = frame.ok == 1;
  r.result = frame.result;
  return true;
}

}  // namespace win::window_channel
