#include "testing/recording_opener.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/machine_root_fixture.h"
#include "testing/patience.h"

namespace testing_support {

RecordingOpener::RecordingOpener(const std::string& folder, const std::string& variable)
    : release_(folder + "/opener.release"), record_(folder + "/opener.record") {
  // A start waits opening the FIFO until the test opens its other end.
  EXPECT_EQ(mkfifo(release_.c_str(), 0600), 0);
  WriteFile(record_, "");
  for (const std::string& shared : {release_, record_}) chmod(shared.c_str(), 0666);  // whoever runs it
  const std::string also = variable.empty() ? "" : "[" + variable + "=${" + variable + "-}]";
  // One line in one write, whatever other starts write at the same time.
  script_ = WriteFile(folder + "/opener", "#!/bin/sh\n: < '" + release_ + "'\nline=$(for a in \"$@\"; do printf '[%s]' "
                                          "\"$a\"; done)\nprintf '%s\\n' \"$line" + also + "\" >> '" + record_ + "'\n");
  chmod(script_.c_str(), 0755);
  setenv("SPARLO_OPENER", script_.c_str(), 1);
}

RecordingOpener::~RecordingOpener() { unsetenv("SPARLO_OPENER"); }

std::string RecordingOpener::Opened() const {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (bool released = false; std::chrono::steady_clock::now() < deadline;) {
    const std::string record = ReadFile(record_);
    const std::size_t end = record.find('\n', read_);
    if (end != std::string::npos) {
      const std::string line = record.substr(read_, end - read_);
      read_ = end + 1;
      return line;
    }
    // The starts that wait now go on (a start that comes later waits for
    // the next call).
    if (!released) {
      const int fd = ::open(release_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      released = fd >= 0;
      if (released) ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace testing_support
