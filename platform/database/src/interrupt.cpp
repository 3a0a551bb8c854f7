#include "platform/database/interrupt.h"

#include <atomic>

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

}  // namespace detail
}  // namespace ado
