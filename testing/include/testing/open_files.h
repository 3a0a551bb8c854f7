// What a running process holds open, read from /proc.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// The files below `folder` that process `pid` (0: this one) holds open
// although they were removed ("(deleted)" in /proc/PID/fd).
std::vector<std::string> DeletedFilesHeld(pid_t pid, const std::string& folder);

}  // namespace testing_support
