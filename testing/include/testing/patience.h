// How long a test waits at most for what it waits for (a job at its device,
// a program's end, a row booked): a safety net against a hang only, never a
// bound on how fast the product is. What takes seconds on an idle machine
// takes more than a minute under the sanitizers on a busy machine of two
// cores; five minutes still let a test that waits in vain say so before
// ctest's own limit (ten minutes) ends it.
#pragma once
#include <chrono>
#include <thread>

namespace testing_support {

inline constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(5);
inline constexpr int kPatienceMilliseconds = static_cast<int>(kPatience.count());

// Looks at `done` every `every` until it holds; whether it held before the
// patience ran out.
template <class Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace testing_support
