// The file target: each document is written beside the file and moved into
// place when it is complete, so that no half document is ever seen there.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/regular_file.h"
#include "print_target.h"

namespace platform::printing {
namespace {

std::atomic<int> nextJobId{1};

}  // namespace

bool WriteToFile(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      win::SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

class FileTargetImpl : public PrintTarget {
 public:
  explicit FileTargetImpl(std::string path) : path_(std::move(path)), partial_(path_ + ".part") {}
  ~FileTargetImpl() override { Abort(); }

  int Start(const std::string&, const win::DEVMODEA&) override {
    Abort();
    fd_ = OpenRegularFile(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      win::SetLastErrorFromErrno(errno);
      return 0;
    }
    return nextJobId.fetch_add(1);
  }

  bool Write(const void* data, std::size_t size) override { return WriteToFile(fd_, data, size); }

  bool End(int) override {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(partial_.c_str(), path_.c_str()) != 0) {
      win::SetLastErrorFromErrno(errno);
      ::unlink(partial_.c_str());
      return false;
    }
    return true;
  }

  void Abort() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(partial_.c_str());
  }

  std::string Place() const override { return path_; }

 private:
  std::string path_;
  std::string partial_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrintTarget> FileTarget(const std::string& path) { return std::make_unique<FileTargetImpl>(path); }

}  // namespace platform::printing
