// The run time's file-name routines: pure text, "/" and "\" both separate
// folders, nothing is looked up on disk.
#pragma once
#include <string>

namespace delphi {

// The folder part with its trailing separator; empty without a separator.
std::string ExtractFilePath(const std::string& path);
// The part after the last separator.
std::string ExtractFileName(const std::string& path);
// The name's extension with its "."; empty without one.
std::string ExtractFileExt(const std::string& path);
// The path with its extension replaced (extension with its "." or empty).
std::string ChangeFileExt(const std::string& path, const std::string& extension);

}  // namespace delphi
