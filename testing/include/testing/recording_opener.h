// A desktop opener for tests: a script that writes each argument it gets as
// "[arg]" into a pipe, installed as SPARLO_OPENER while the object lives.
#pragma once
#include <string>

namespace testing_support {

class RecordingOpener {
 public:
  // The script and its pipe go into folder.
  explicit RecordingOpener(const std::string& folder);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;
  // What the next start of the opener was given; waits until it has written.
  std::string Opened() const;
  const std::string& Script() const { return script_; }

 private:
  std::string fifo_, script_;
};

}  // namespace testing_support
