// Environment blocks as Windows hands them to a new process: NAME=VALUE
// entries, each ended by a zero byte, the block by one more.
#pragma once
#include <string>
#include <vector>

namespace win {

// The entries of a block, in order.
std::vector<std::string> EnvironmentEntries(const char* block);

}  // namespace win
