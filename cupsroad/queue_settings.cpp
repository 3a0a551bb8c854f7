#include "queue_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "cups_road.h"
#include "platform/linux_account.h"
#include "platform/print_service_outage.h"
#include "safe_program.h"

namespace cups_road {

namespace {

// A number of seconds at the start of `text`, then the rest after a blank.
std::optional<std::chrono::seconds> Seconds(std::string_view& text) {
  unsigned seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  return std::chrono::seconds(seconds);
}

}  // namespace

QueueSettings::QueueSettings(const std::string& program, const std::string& root) : started_(Clock::now()) {
  std::optional<platform::LinuxAccount> reader;
  if (::geteuid() == 0) {
    struct stat st {};
    reader = ::stat(root.c_str(), &st) == 0 && st.st_uid != 0 ? platform::LookUpAccount(st.st_uid)
                                                               : platform::LookUpAccount(platform::kPrintServiceAccount);
    std::string why;
    if (!reader || !SafeToRun(program, reader->uid, why)) return;
  }
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
        ::dup2(null, STDERR_FILENO) < 0)
      _exit(1);
    ::close_range(3, ~0U, 0);
    std::string why;
    if (reader && !platform::BecomeAccount(*reader, why)) _exit(1);
    ::setenv("SPARLO_ROOT", root.c_str(), 1);
    if (reader) ::setenv("SPARLO_USER", reader->name.c_str(), 1);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl(program.c_str(), program.c_str(), "--queue-settings", static_cast<char*>(nullptr));
    _exit(1);
  }
  ::close(out[1]);
  if (pid_ < 0) {
    ::close(out[0]);
    return;
  }
  out_ = out[0];
}

QueueSettings::~QueueSettings() { Stop(); }

void QueueSettings::Hear() {
  char buffer[64];
  const ssize_t n = ::read(out_, buffer, sizeof buffer);
  if (n > 0 && said_.size() < 64) said_.append(buffer, static_cast<std::size_t>(n));
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    std::string_view text = said_;
    hold_ = Seconds(text);
    wait_ = hold_ ? Seconds(text) : std::nullopt;
    if (!wait_ || text != "") hold_ = wait_ = std::nullopt;
    Stop();
  }
}

bool QueueSettings::Asking() {
  if (out_ >= 0 && Clock::now() >= AskedUntil()) Stop();
  return out_ >= 0;
}

std::chrono::seconds QueueSettings::HoldTime() const {
  return hold_.value_or(std::chrono::seconds(kDefaultQueueHoldSeconds));
}

std::chrono::seconds QueueSettings::WaitTime() const {
  return std::min(wait_.value_or(platform::print_service::kDefaultWaitTime),
                  platform::print_service::kLongestWaitTime);
}

void QueueSettings::Stop() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace cups_road
