// Named mutexes, shared by the processes of one machine root through
// open-file-description locks (F_OFD_SETLK: like flock, a lock belongs to
// one open file, so each process's mutex object holds its own) on three
// bytes of the file "<root>/sync/<name>.mutex":
//
// - byte 0, locked for writing by the process whose thread owns the mutex.
//   The file's first byte is 1 while the mutex is owned: a process that ends
//   owning it leaves the 1 behind (the kernel drops its lock), and so does a
//   thread that ends owning it, so the next owner learns it was abandoned.
// - byte 1, locked for reading by every process that has the mutex open:
//   the mutex exists while someone holds that lock (ERROR_ALREADY_EXISTS).
// - byte 2, locked for writing for the moment of opening, so that the test
//   for existence and taking byte 1 are one step for every other process.
//   A global mutex's file is every user's (but root's own, which is root's
//   alone), so anyone may hold a lock on it for good: opening waits for
//   byte 2 a few seconds at most, then fails.
//
// The files stay behind when the last handle closes; an existing file
// without readers of byte 1 is a mutex that no longer exists.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/regular_file.h"
#include "shared_file.h"
#include "sync_mutex.h"
#include "sync_named.h"

namespace win {
namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kPresenceByte = 1;
constexpr off_t kGuardByte = 2;
// Far longer than any process holds byte 2 while it opens the mutex.
constexpr auto kLongestGuardWait = std::chrono::seconds(5);

bool LockByte(int fd, off_t byte, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  int result;
  while ((result = fcntl(fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

// Takes byte 2 for writing, waiting kLongestGuardWait at most; false with
// errno set when it cannot (EAGAIN: another open file holds it still).
bool TakeGuard(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestGuardWait;
  for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(20))) {
    if (LockByte(fd, kGuardByte, F_WRLCK)) return true;
    if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
  }
}

// Does another open file hold a lock on the byte?
bool LockedElsewhere(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void WriteOwnedMark(int fd, bool owned) {
  const char mark = owned ? 1 : 0;
  (void)!pwrite(fd, &mark, 1, 0);
}

bool ReadOwnedMark(int fd) {
  char mark = 0;
  return pread(fd, &mark, 1, 0) == 1 && mark == 1;
}

struct NamedMutexObject : MutexObject {
  NamedMutexObject(std::string p, int descriptor, bool existed)
      : existedElsewhere(existed), path(std::move(p)), fd(descriptor) {}
  ~NamedMutexObject() override {
    ForgetNamedObject(path, this);
    close(fd);  // drops every lock this process holds on it
  }

  // Other processes change it: waiters look again at this interval.
  unsigned PollInterval() const override { return 20; }

  void Unclaim() override {
    if (claimed && !Owned()) Unlock();
  }

  const bool existedElsewhere;  // another process had it open when this one joined

 protected:
  bool ClaimShared() override {
    if (!claimed) claimed = LockByte(fd, kOwnerByte, F_WRLCK);
    return claimed;
  }

  bool TakeOver() override {
    bool abandoned = ReadOwnedMark(fd);
    WriteOwnedMark(fd, true);
    return abandoned;
  }

  void GiveBack(bool abandoned) override {
    if (!abandoned) WriteOwnedMark(fd, false);
    Unlock();
  }

 private:
  void Unlock() {
    LockByte(fd, kOwnerByte, F_UNLCK);
    claimed = false;
  }

  std::string path;
  int fd;
  bool claimed = false;  // this process holds byte 0
};

// Opens the mutex's file and joins its users; `create` makes it when no
// process has it open. Null with the last error set otherwise.
NamedMutexObject* JoinNamedMutex(const std::string& path, bool create) {
  const std::string file = path + ".mutex";
  // A global mutex is every user's: its file is too. Root's, in a folder
  // every user writes into, is root's alone (as an administrator's objects
  // are): root never uses a name another user made, and no user holds it.
  int fd = ::geteuid() == 0 && platform::InFolderEveryUserWrites(file) ? platform::OpenRootsOwnFile(file, O_RDWR, create)
           : create ? platform::OpenSharedFile(file, O_RDWR, 0666)
                    : platform::OpenRegularFile(file.c_str(), O_RDWR | O_NOFOLLOW);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return nullptr;
  }
  if (!TakeGuard(fd)) {
    if (errno == EAGAIN || errno == EACCES)
      SetLastError(ERROR_BUSY);
    else
      SetLastErrorFromErrno(errno);
    close(fd);
    return nullptr;
  }
  const bool exists = LockedElsewhere(fd, kPresenceByte);
  if (!exists && !create) {
    close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!exists) WriteOwnedMark(fd, false);  // a new mutex: whatever ended before is forgotten
  bool joined = LockByte(fd, kPresenceByte, F_RDLCK);
  int error = errno;
  LockByte(fd, kGuardByte, F_UNLCK);
  if (!joined) {
    SetLastErrorFromErrno(error);
    close(fd);
    return nullptr;
  }
  try {
    return new NamedMutexObject(path, fd, exists);
  } catch (...) {
    close(fd);
    throw;
  }
}

}  // namespace

MutexObject* CreateNamedMutex(const std::string& name, bool& created) {
  MutexObject* mutex =
      FindOrCreateNamed<MutexObject>(name, created, [](const std::string& path) { return JoinNamedMutex(path, true); });
  if (created && mutex != nullptr && static_cast<NamedMutexObject*>(mutex)->existedElsewhere) created = false;
  return mutex;
}

MutexObject* OpenNamedMutex(const std::string& name) {
  bool created = false;
  return FindOrCreateNamed<MutexObject>(name, created,
                                        [](const std::string& path) { return JoinNamedMutex(path, false); });
}

}  // namespace win
