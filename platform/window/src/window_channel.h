// The channel between the processes of one user and machine root: each
// process with windows listens on an abstract Unix socket named after a hash
// of the machine root and user and its process id; peers of another Linux
// user are refused on both ends. Frames are fixed-size numbers plus two
// bounded texts.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace win::window_channel {

using Clock = std::chrono::steady_clock;

enum class Kind : std::uint32_t { Find = 1, Exists = 2, Send = 3, Post = 4 };

constexpr std::size_t kLongestText = 256;

struct Request {
  Kind kind = Kind::Exists;
  std::uint64_t window = 0;
  UINT message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
  bool anyClass = true, anyTitle = true;
  std::string className, title;
};

struct Reply {
  bool ok = false;
  std::int64_t result = 0;
};

// The socket key of the current machine root and user.
std::string CurrentKey();
// The abstract socket name of process `pid` under `key` (without the leading 0 byte).
std::string SocketName(const std::string& key, DWORD pid);
// Processes listening under `key` (from the kernel's socket table).
std::vector<DWORD> ListeningProcesses(const std::string& key);

// A socket descriptor closed when the object goes.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The listening socket, or an invalid one when the name is taken.
Socket Listen(const std::string& name);
// A connection to the process's socket, checked to belong to our Linux user.
Socket Connect(const std::string& name);
// Takes a waiting connection of our own Linux user; invalid otherwise.
Socket Accept(const Socket& listener);

bool WriteRequest(const Socket& s, const Request& request, Clock::time_point deadline);
// False on a short, late or malformed frame.
bool ReadRequest(const Socket& s, Request& request, Clock::time_point deadline);
bool WriteReply(const Socket& s, const Reply& reply, Clock::time_point deadline);
bool ReadReply(const Socket& s, Reply& reply, Clock::time_point deadline);

}  // namespace win::window_channel
