// The running program's own file and the platform library's, for the
// searches that start in their folders.
#pragma once
#include <string>

namespace win {

// The full path of the running program (/proc/self/exe).
std::string ProgramPath();
// Its folder, without a trailing "/".
std::string ProgramFolder();
// The folder of libSparloPlatform.so itself, without a trailing "/" (empty
// when unknown).
std::string PlatformFolder();

}  // namespace win
