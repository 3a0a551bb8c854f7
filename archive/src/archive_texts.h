// The texts of the archive tool.
#pragma once

namespace rumbo::texts {

inline constexpr const char* SScanningFiles = "Scanning files...";
inline constexpr const char* SGeneratingArchive = "Generating archive...";
// Each %s takes a name and each %u a number when the text is formatted.
inline constexpr const char* SArchivingFile = "Archiving file '%s'...";
inline constexpr const char* SWritingEntries = "Writing entries...";
inline constexpr const char* SReadingEntries = "Reading entries...";
inline constexpr const char* SExtractingFile = "Extracting file '%s'...";

// Refusals of damaged or hostile archives.
inline constexpr const char* SNoTable = "The archive '%s' has no table of entries (its packing was aborted)";
// %u is the offset as read from the archive.
inline constexpr const char* STableOutside = "The archive '%s' is damaged: its table offset %u lies outside it";
// %u is the entry count as read from the archive.
inline constexpr const char* SCountTooLarge = "The archive '%s' is damaged: %u entries do not fit its table";
inline constexpr const char* SEntryDamaged = "The archive '%s' is damaged at entry %u";
// Two names: the entry's first, then the archive's.
inline constexpr const char* SStreamOutside = "Entry '%s' of the archive '%s' lies outside its data";
inline constexpr const char* SUnsafeName = "Entry '%s' is refused: its name would leave the destination folder";
// The entry's name, then the part of its path that was found to be a link or a non-folder.
inline constexpr const char* SLinkInPath = "Entry '%s' is refused: '%s' is a link or not a folder";
inline constexpr const char* SDamagedStream = "The data of entry '%s' is damaged";
// Also raised when a file read for packing is larger than the allowed size; %s is then that file's
// path.
inline constexpr const char* STooLarge = "The archive would exceed 4 GiB at '%s'";
inline constexpr const char* SBackslashInName =
    "'%s' cannot be archived: an archive separates folders with a backslash, so a name cannot hold one";
// Used for a file that cannot be opened, a failed read or a short read.
inline constexpr const char* SCannotRead = "Cannot read file '%s'";
inline constexpr const char* SCannotWrite = "Cannot write file '%s'";

}  // namespace rumbo::texts
