#include "testing/recording_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testing/machine_root_fixture.h"

namespace testing_support {

RecordingOpener::RecordingOpener(const std::string& folder) : fifo_(folder + "/opener.fifo") {
  EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  script_ = WriteFile(folder + "/opener",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + fifo_ + "'\n");
  chmod(script_.c_str(), 0755);
  setenv("SPARLO_OPENER", script_.c_str(), 1);
}

RecordingOpener::~RecordingOpener() { unsetenv("SPARLO_OPENER"); }

std::string RecordingOpener::Opened() const { return ReadFile(fifo_); }

}  // namespace testing_support
