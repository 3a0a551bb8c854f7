// Putting the product's files in place without touching a file in use: each
// file is written under a temporary name beside its place and renamed over
// the old one, so a program or library that runs from the old file keeps it
// whole until it ends.
#pragma once
#include <string>

namespace setup {

// Copies `from` to `to` (with its permissions) by way of a temporary file in
// the target's folder. Throws std::runtime_error with the reason; the old
// file stays as it was then.
void InstallFile(const std::string& from, const std::string& to);

}  // namespace setup
