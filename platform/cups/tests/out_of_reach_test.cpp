// A call of the print service asks again while the print service is out of
// reach, and one outage is waited for once in a process.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/cups/out_of_reach.h"

namespace {

using platform::cups::CupsError;
using platform::cups::WhileOutOfReach;
using namespace std::chrono_literals;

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

TEST(OutOfReach, AskedAgainWhileOutOfReachAndRefusalsAtOnce) {
  struct Case {
    const char* what;
    win::DWORD code;
    int tries;       // until the answer or the error
    bool answered;
  } cases[] = {
      {"not ready", win::ERROR_NOT_READY, 4, true},
      {"connection broken", win::ERROR_GEN_FAILURE, 4, true},
      {"refused", win::ERROR_ACCESS_DENIED, 1, false},
      {"no such printer", win::ERROR_INVALID_PRINTER_NAME, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Call call{3, c.code};
    bool answered = false;
    try {
      answered = WhileOutOfReach([&] { return call(); }, 10s) == 7;
    } catch (const CupsError& e) {
      EXPECT_EQ(e.Code(), c.code);
    }
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(call.tries, c.tries);
  }
}

// The steps of one document each ask the print service: once the first
// has waited the whole while, the next ones of the same outage do not wait
// again, so that the job fails once, not after a wait for each step.
TEST(OutOfReach, OneOutageIsWaitedForOnce) {
  Call first{1000, win::ERROR_NOT_READY}, second{1000, win::ERROR_NOT_READY};
  EXPECT_THROW(WhileOutOfReach([&] { return first(); }, 300ms), CupsError);
  EXPECT_GT(first.tries, 2);
  EXPECT_THROW(WhileOutOfReach([&] { return second(); }, 300ms), CupsError);
  EXPECT_EQ(second.tries, 1);
}

}  // namespace
