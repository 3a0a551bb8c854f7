// A desktop opener for tests: a script that writes down each argument it
// gets as "[arg]", installed as SPARLO_OPENER while the object lives. Any
// user may run it (a print job's user). Each start waits until the test
// asks what it was given, so that an opener still there then has outlived
// whatever started it.
#pragma once
#include <cstddef>
#include <string>

namespace testing_support {

class RecordingOpener {
 public:
  // The script and its files go into folder. With `variable`, the opener
  // also writes "[variable=its value]" after the arguments (such as the
  // DISPLAY it was started on).
  explicit RecordingOpener(const std::string& folder, const std::string& variable = "");
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;
  // What the next start of the opener was given: lets the starts that wait
  // go on, and waits until one has written; "" when none has within the
  // patience (a safety net).
  std::string Opened() const;
  const std::string& Script() const { return script_; }

 private:
  std::string release_, record_, script_;
  mutable std::size_t read_ = 0;  // of the record, given out already
};

}  // namespace testing_support
