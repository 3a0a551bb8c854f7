// The machine's settings of the queue that root's side needs, as the
// installation's job program reads them (tovik-sparlo-job --queue-settings):
// QueueHoldTime and PrintServiceWaitTime. The backend links nothing of the
// registry, so it asks the job program, run as an account that may read the
// machine's settings and that no user can hold up (the print service's, or
// the machine root's own user), with a bound: until it answers, or when it
// cannot, the defaults hold.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace cups_road {

class QueueSettings {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts asking the job program `program` of the machine root `root`.
  QueueSettings(const std::string& program, const std::string& root);
  ~QueueSettings();
  QueueSettings(const QueueSettings&) = delete;
  QueueSettings& operator=(const QueueSettings&) = delete;

  // The descriptor to wait on while the answer is to come, else -1.
  int Fd() const { return out_; }
  // Reads what came; once all has, the settings are known.
  void Hear();
  // Whether the answer is still to come (it is given up on after a while).
  bool Asking();
  Clock::time_point AskedUntil() const { return started_ + kLongestAsking; }
  std::chrono::seconds HoldTime() const;
  std::chrono::seconds WaitTime() const;

  static constexpr auto kLongestAsking = std::chrono::seconds(5);

 private:
  void Stop();

  const Clock::time_point started_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string said_;
  std::optional<std::chrono::seconds> hold_, wait_;
};

// The text the job program says: the two settings in seconds.
inline std::string QueueSettingsText(unsigned holdSeconds, unsigned waitSeconds) {
  return std::to_string(holdSeconds) + " " + std::to_string(waitSeconds) + "\n";
}

}  // namespace cups_road
