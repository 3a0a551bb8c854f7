// The backend's part of a queue job once the keeper of its run runs (job
// keeper.h): it passes what the job says on to the scheduler and a cancel on
// to the keeper, keeps the queue's clock, and ends as the job ends here. The
// clock: a document that still renders QueueHoldTime after the job started
// gives the queue to any job that waits; one that waits for its port (an
// earlier job of its user renders) gives it at once to another user's job,
// or to one of its user's that rendered apart and only ends. It lets the
// queue go by ending with the job held, once the keeper keeps the run apart.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "keeper_words.h"
#include "queue_settings.h"

namespace cups_road {

class Renderings;

class QueueWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `keeper`: the channel to the keeper; `status`: what the job says;
  // `signals`: the scheduler's cancels (a signalfd); `user`: the job's;
  // `renderings`: null when the run cannot go apart.
  QueueWatch(int keeper, int status, int signals, const std::string& user, int job, Renderings* renderings,
             QueueSettings& settings);
  // The exit code the job ends with here.
  int Run();

  // How long a cancelled job's keeper is waited for: then the queue goes
  // on, and the keeper ends the job's processes by itself.
  static constexpr auto kCancelWait = std::chrono::seconds(12);

 private:
  void Relay();
  void Signalled();
  std::optional<int> Heard(const Word& word);
  bool Due(Clock::time_point now);
  void LookAtTheQueue(Clock::time_point now);
  void Send(const std::string& bytes);
  void HearSettings();
  std::chrono::milliseconds UntilNext();

  const int keeper_;
  int status_;
  const int signals_;
  const std::string user_;
  const int job_;
  Renderings* const renderings_;
  QueueSettings& settings_;
  const Clock::time_point start_;
  Clock::time_point nextLook_{}, cancelledAt_{};
  bool waitsForPort_ = false, leaving_ = false, cancelled_ = false, toldWait_ = false;
  WordReader fromKeeper_{std::string{word::kWaitsForPort, word::kRenders, word::kLeft, word::kStays},
                         std::string{word::kExit}};
};

}  // namespace cups_road
