#include "platform/database/interrupt.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "interrupt_check.h"

namespace ado {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void InterruptAllStatements() noexcept { interrupted.store(true, std::memory_order_relaxed); }

bool StatementsInterrupted() noexcept { return interrupted.load(std::memory_order_relaxed); }

namespace detail {

int InterruptCheck(void*) { return StatementsInterrupted() ? 1 : 0; }

namespace {

// SQLite's own steps of waiting: short at first, then 100 ms at a time, so
// that an interrupt ends the wait within one step.
constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kPauseCount = sizeof kPauses / sizeof kPauses[0];

int WaitedBefore(int count) {
  int waited = 0;
  for (int i = 0; i < std::min(count, kPauseCount); ++i) waited += kPauses[i];
  if (count > kPauseCount) waited += (count - kPauseCount) * kPauses[kPauseCount - 1];
  return waited;
}

int BusyWait(void* timeout, int count) {
  const int timeoutMs = static_cast<int>(reinterpret_cast<std::intptr_t>(timeout));
  const int waited = WaitedBefore(count);
  if (StatementsInterrupted() || waited >= timeoutMs) return 0;
  sqlite3_sleep(std::min(kPauses[std::min(count, kPauseCount - 1)], timeoutMs - waited));
  return 1;
}

}  // namespace

void SetBusyWait(sqlite3* db, int timeoutMs) {
  if (timeoutMs <= 0) {
    sqlite3_busy_handler(db, nullptr, nullptr);
    return;
  }
  sqlite3_busy_handler(db, &BusyWait, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeoutMs)));
}

}  // namespace detail
}  // namespace ado
