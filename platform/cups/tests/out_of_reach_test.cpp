// A call of the print service is asked again while the print service is out
// of reach, for one wait a process that every call shares; an answer that
// refuses is never asked again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/cups/out_of_reach.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace {

using platform::cups::CupsError;
using platform::cups::WhileOutOfReach;
using namespace std::chrono_literals;

constexpr const char* kPlatform = "SOFTWARE\\Tovik\\Platform";

// A call that fails `failures` times with `code`, then answers 7.
struct Call {
  int failures;
  win::DWORD code;
  int tries = 0;
  int operator()() {
    if (++tries <= failures) throw CupsError(code, "not now");
    return 7;
  }
};

// Each test's process waits a second for the print service (the setting is
// read once a process: the first test sets it for all).
class OutOfReach : public testing_support::MachineRootTest {
 protected:
  void SetUp() override { testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, kPlatform, "PrintServiceWaitTime", 1); }
};

TEST_F(OutOfReach, OnlyAPrintServiceThatDoesNotAnswerIsAskedAgain) {
  struct Case {
    const char* what;
    win::DWORD code;
    int tries;  // until the answer or the error
    bool answered;
  } cases[] = {
      {"did not answer", win::ERROR_NOT_READY, 4, true},
      // Whatever it answered, it answered: said at once.
      {"an answer without a code of its own", win::ERROR_GEN_FAILURE, 1, false},
      {"refused", win::ERROR_ACCESS_DENIED, 1, false},
      {"no such printer", win::ERROR_INVALID_PRINTER_NAME, 1, false},
      {"no such job", win::ERROR_NOT_FOUND, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Call call{3, c.code};
    bool answered = false;
    try {
      answered = WhileOutOfReach([&] { return call(); }) == 7;
    } catch (const CupsError& e) {
      EXPECT_EQ(e.Code(), c.code);
    }
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(call.tries, c.tries);
  }
}

// The steps of one document each ask the print service: once the first has
// waited the whole while, the next ones of the same outage do not wait
// again, so that the job fails once, not after a wait for each step. An
// answer ends the outage: the next one is waited for anew.
TEST_F(OutOfReach, OneOutageIsWaitedForOnce) {
  Call first{1000, win::ERROR_NOT_READY}, second{1000, win::ERROR_NOT_READY};
  EXPECT_THROW(WhileOutOfReach([&] { return first(); }), CupsError);
  EXPECT_GT(first.tries, 2);
  EXPECT_THROW(WhileOutOfReach([&] { return second(); }), CupsError);
  EXPECT_EQ(second.tries, 1);

  Call answers{0, win::ERROR_SUCCESS}, third{1000, win::ERROR_NOT_READY};
  EXPECT_EQ(WhileOutOfReach([&] { return answers(); }), 7);
  EXPECT_THROW(WhileOutOfReach([&] { return third(); }), CupsError);
  EXPECT_GT(third.tries, 2);
}

// A wait longer than an hour is an hour: an outage that long is no hiccup.
// (Run in a process of its own, which reads the setting afresh.)
class WaitTimeSetting : public testing_support::MachineRootTest {};

TEST_F(WaitTimeSetting, IsAnHourAtTheMost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, kPlatform, "PrintServiceWaitTime", 86400);
        std::exit(platform::print_service::WaitTime() == std::chrono::hours(1) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
