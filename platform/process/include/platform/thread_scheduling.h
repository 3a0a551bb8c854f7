// How the system schedules a thread of ours.
#pragma once

namespace platform {

// The calling thread (and only it) becomes a batch thread: woken, it waits
// for the end of the running thread's time slice instead of taking its
// processor at once. For a thread that empties another process's output:
// that process writes on undisturbed, and each read finds far more waiting,
// so both switch a hundred times less often.
void ScheduleCurrentThreadAsBatch();

}  // namespace platform
