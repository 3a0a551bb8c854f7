#include "queue_watch.h"

#include <poll.h>
#include <strings.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>

#include "cups_road.h"
#include "platform/cups/queue_requests.h"
#include "platform/small_file.h"
#include "renderings.h"
#include "scheduler_messages.h"

namespace cups_road {

namespace {

using platform::cups::QueueJob;
using platform::cups::QueueJobState;

// How long a look at the queue may take, and how often the queue is looked
// at once the document could give way.
constexpr std::chrono::seconds kLookPatience(5);
constexpr auto kLookEvery = std::chrono::seconds(1);

std::chrono::milliseconds Until(QueueWatch::Clock::time_point when) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(when - QueueWatch::Clock::now()) +
                      std::chrono::milliseconds(1));
}

}  // namespace

QueueWatch::QueueWatch(int keeper, int status, int signals, const std::string& user, int job, Renderings* renderings,
                       QueueSettings& settings)
    : keeper_(keeper), status_(status), signals_(signals), user_(user), job_(job), renderings_(renderings),
      settings_(settings), start_(Clock::now()) {}

int QueueWatch::Run() {
  for (;;) {
    pollfd fds[4] = {{keeper_, POLLIN, 0}, {status_, POLLIN, 0}, {signals_, POLLIN, 0}, {settings_.Fd(), POLLIN, 0}};
    ::poll(fds, 4, static_cast<int>(UntilNext().count()));
    if (fds[1].revents != 0) Relay();
    if (fds[3].revents != 0) settings_.Hear();
    HearSettings();
    if (fds[2].revents != 0) Signalled();
    if (fds[0].revents != 0) {
      char buffer[256];
      const ssize_t n = ::read(keeper_, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        Relay();
        return cancelled_ ? kBackendCancel : Fail("the keeper of the job's run ended before the job");
      }
      for (const Word& word : fromKeeper_.Feed({buffer, static_cast<std::size_t>(n > 0 ? n : 0)}))
        if (const std::optional<int> code = Heard(word)) return *code;
    }
    const auto now = Clock::now();
    if (cancelled_ && now >= cancelledAt_ + kCancelWait) return kBackendCancel;
    if (!cancelled_ && !leaving_ && renderings_ != nullptr && now >= nextLook_ && Due(now)) LookAtTheQueue(now);
  }
}

// The keeper waits for a print service out of reach as the machine says.
void QueueWatch::HearSettings() {
  if (toldWait_ || settings_.Asking()) return;
  toldWait_ = true;
  Send(LineWord(word::kWaitTime, std::to_string(settings_.WaitTime().count())));
}

// Passes on what the job program said; without waiting, once more than it
// has said may be there. Once all of the job has closed it, it is done.
void QueueWatch::Relay() {
  char buffer[16384];
  while (status_ >= 0) {
    const ssize_t n = ::recv(status_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) status_ = -1;
    if (n <= 0) return;
    platform::WriteWhole(STDERR_FILENO, {buffer, static_cast<std::size_t>(n)});
  }
}

void QueueWatch::Signalled() {
  signalfd_siginfo info{};
  while (::read(signals_, &info, sizeof info) == sizeof info) {
  }
  if (cancelled_) return;
  cancelled_ = true;
  cancelledAt_ = Clock::now();
  Send(std::string(1, word::kCancel));
}

std::optional<int> QueueWatch::Heard(const Word& word) {
  switch (word.letter) {
    case word::kWaitsForPort:
      waitsForPort_ = true;
      nextLook_ = Clock::now();
      break;
    case word::kRenders: waitsForPort_ = false; break;
    case word::kStays: leaving_ = false; break;
    case word::kLeft:
      Relay();
      Say("WARNING", kRenderingApartWord);
      return kBackendHold;
    case word::kExit: {
      Relay();
      int code = kBackendFailed;
      std::from_chars(word.text.data(), word.text.data() + word.text.size(), code);
      return code;
    }
  }
  return std::nullopt;
}

// Whether the document may give way now: after the hold time, or at once
// while it waits for its port.
bool QueueWatch::Due(Clock::time_point now) {
  if (waitsForPort_) return true;
  if (settings_.Asking()) return false;
  return now >= start_ + settings_.HoldTime();
}

// Another job waits: after the hold time any; while the document waits for
// its port, another user's, or one of its user's that rendered apart and
// only ends (it could not render either, otherwise).
void QueueWatch::LookAtTheQueue(Clock::time_point now) {
  nextLook_ = now + kLookEvery;
  const bool pastHold = !settings_.Asking() && now >= start_ + settings_.HoldTime();
  try {
    for (const QueueJob& job : platform::cups::OpenJobsOfQueue(kQueueName, kLookPatience)) {
      if (job.id == job_ || job.state != QueueJobState::Waiting) continue;
      if (pastHold || strcasecmp(job.user.c_str(), user_.c_str()) != 0 || renderings_->HasEnd(job.id, job.uuid)) {
        leaving_ = true;
        Relay();
        Send(std::string(1, word::kLeave));
        return;
      }
    }
  } catch (const std::exception&) {
    // out of reach: the queue is looked at again
  }
}

void QueueWatch::Send(const std::string& bytes) { SendWords(keeper_, bytes); }

std::chrono::milliseconds QueueWatch::UntilNext() {
  if (cancelled_) return Until(cancelledAt_ + kCancelWait);
  if (leaving_ || renderings_ == nullptr) return std::chrono::milliseconds(-1);
  if (waitsForPort_) return Until(nextLook_);
  if (settings_.Fd() >= 0) return Until(settings_.AskedUntil());
  return Until(std::max(nextLook_, start_ + settings_.HoldTime()));
}

}  // namespace cups_road
