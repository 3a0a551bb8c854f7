// One look of the memory limit at the processes a thread started: the
// processes its list of children names, and theirs in turn. A process id is
// only a name until the process is held: between reading an id from a list
// and opening it, the process may end and its id go to another (another
// process of the same user, say), which must be neither measured nor
// killed. So each process is held by its /proc folder and its process
// descriptor first, and taken only when its parent still lists it as a
// child after that: everything then read through the folder, and the kill
// through the descriptor, reach that very process.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform::memory_look {

// The ids that the "children" file at `path` lists, added to `ids`.
void AddChildren(const std::string& path, std::vector<pid_t>& ids);

// Looks at the processes `listed` (read from the starting thread's list of
// children, the file `starterChildren`, a moment ago) but those in `skip`,
// and at their descendants: each whose own memory is over `bytes` is
// killed, after `over` was called for it.
void LookAtProcesses(const std::string& starterChildren, const std::vector<pid_t>& listed,
                     const std::set<pid_t>& skip, std::uint64_t bytes, const std::function<void()>& over);

}  // namespace platform::memory_look
