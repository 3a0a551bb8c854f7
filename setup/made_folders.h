// Folders an installation makes outside the machine root (the desktop's
// menu folder and the missing ones above it) are recorded in the
// installation, so that uninstalling removes again each of them that is
// empty then, and never a folder that was there before it.
#pragma once
#include <string>
#include <vector>

namespace setup {

// The folders of `path` that do not exist yet, from the outermost to `path`.
std::vector<std::string> MissingFolders(const std::string& path);

// Keeps in the record file those of `made` that exist now, beside the ones
// recorded before that still exist. Throws std::runtime_error when the
// record cannot be written.
void RecordMadeFolders(const std::string& recordFile, const std::vector<std::string>& made);

// Removes every recorded folder that is empty (the deepest first; a folder
// that holds anything, or a link in its place, stays), then the record.
void RemoveMadeFolders(const std::string& recordFile);

}  // namespace setup
