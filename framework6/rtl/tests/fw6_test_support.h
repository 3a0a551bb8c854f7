// The framework session of a test: a machine root of its own and the log in
// it, so nothing lands beside the test program.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework6/rtl/event_log.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/logger.h"
#include "testing/machine_root_fixture.h"

namespace fw6_testing {

class FrameworkTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    fw6::CFileEventLog::SetLogFileName(LogFile());
  }
  void TearDown() override {
    if (!shutDown_) fw6::ShutdownFramework();
  }
  // Ends the session early, so a test can look at what shutdown wrote.
  void Shutdown() {
    shutDown_ = true;
    fw6::ShutdownFramework();
  }
  std::string LogFile() const { return root / "test.log"; }
  std::string Log() const { return testing_support::ReadFile(LogFile()); }

 private:
  bool shutDown_ = false;
};

}  // namespace fw6_testing
