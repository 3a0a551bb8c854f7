#include "port_turn.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "shared_file.h"
#include "spooler_folders.h"

namespace platform::spooler {

namespace {

// How often a waiter looks whether its turn came: soon at first (the port
// is free more often than not), then now and then.
constexpr auto kFirstLook = std::chrono::milliseconds(10);
constexpr auto kLongestLook = std::chrono::milliseconds(200);

// A job's mark is the byte at its id: open-file-description locks belong to
// the open file, so two waiters of one process are kept apart too.
bool Mark(int fd, win::DWORD id) {
  struct flock byte {};
  byte.l_type = F_WRLCK;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(id);
  byte.l_len = 1;
  int result;
  while ((result = ::fcntl(fd, F_OFD_SETLK, &byte)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

// Whether a job of a smaller id is marked.
bool EarlierJobWaits(int fd, win::DWORD id) {
  struct flock earlier {};
  earlier.l_type = F_WRLCK;
  earlier.l_whence = SEEK_SET;
  earlier.l_start = 0;
  earlier.l_len = static_cast<off_t>(id);
  return ::fcntl(fd, F_OFD_GETLK, &earlier) == 0 && earlier.l_type != F_UNLCK;
}

}  // namespace

PortTurn::PortTurn(const std::string& path, win::DWORD id, const std::function<bool()>& withdrawn) {
  // Every user of a shared spool folder marks in the one file: a write lock
  // needs write access.
  fd_ = OpenSharedFile(path, O_RDWR, SpoolFileMode(0666));
  // The same job marked twice (or a file that takes no such locks) orders
  // nothing; the port's lock keeps the jobs apart all the same.
  if (fd_ < 0 || !Mark(fd_, id)) return;
  auto look = kFirstLook;
  while (EarlierJobWaits(fd_, id)) {
    if (withdrawn()) {
      withdrawn_ = true;
      return;
    }
    std::this_thread::sleep_for(look);
    look = std::min<std::chrono::milliseconds>(look * 2, kLongestLook);
  }
}

PortTurn::~PortTurn() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::spooler
