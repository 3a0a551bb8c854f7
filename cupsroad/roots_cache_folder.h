// A folder of the backend's own account alone (root's, under a root
// scheduler) in the scheduler's cache folder, which the print service's group
// may write: made there when it is missing, and refused when anyone else
// could have written it.
#pragma once
#include <string>

namespace cups_road {

// Opens (making it when missing) the folder `name` in `cacheFolder`: a
// descriptor, its path in `path`. Throws std::runtime_error with the reason
// when it cannot, or when the folder is not this account's alone (owned by
// another, open to group or others, a link).
int OpenRootsCacheFolder(const std::string& cacheFolder, const char* name, std::string& path);

// Writes `text` as the file `name` in such a folder (`folder`, at `path`):
// whole, in place of what had that name, or not at all. Throws
// std::runtime_error with the reason when it cannot.
void PlaceRecord(int folder, const std::string& path, const std::string& name, const std::string& text);

// Whether a file opened in such a folder is one to read: a regular file of
// this account's that nobody else may write.
bool OwnFile(int fd);

}  // namespace cups_road
