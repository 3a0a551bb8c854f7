#include "platform/thread_scheduling.h"

#include <sched.h>

namespace platform {

void ScheduleCurrentThreadAsBatch() {
  // On Linux the scheduling policy belongs to the thread: 0 is the caller.
  // Without it the thread only runs as before.
  sched_param parameters{};
  sched_setscheduler(0, SCHED_BATCH, &parameters);
}

}  // namespace platform
