// The running program's own file, for the searches that start in its folder.
#pragma once
#include <string>

namespace win {

// The full path of the running program (/proc/self/exe).
std::string ProgramPath();
// Its folder, without a trailing "/".
std::string ProgramFolder();

}  // namespace win
