// The texts of the update program.
#pragma once

namespace rumbo::texts {

inline constexpr const char* SDownloading = "Downloading '%s'...";
inline constexpr const char* SDownloadingArchive = "Downloading archive file '%s'...";
inline constexpr const char* SWaitingToClose = "Waiting to close '%s'...";
inline constexpr const char* SExtractingArchive = "Extracting archive '%s'...";
inline constexpr const char* SLaunching = "Launching '%s'...";
inline constexpr const char* SCannotDownload = "Cannot download file '%s'";
inline constexpr const char* SFileNotFound = "File '%s' not found";
inline constexpr const char* SDownloadFileLog = "DownloadFile(): [Remote: %s][Local: %s]";
inline constexpr const char* SHttpErrorLog = "Error download file via HTTP: \r\n%s";
inline constexpr const char* SStatusLog = "Status: %s";
inline constexpr const char* SErrorLog = "Error (%d): %s";

// The checks of downloaded files.
inline constexpr const char* SBadArchiveName = "The manifest's archive name '%s' is not a plain file name";
inline constexpr const char* SNoUpdateKey = "No update key is configured: updates cannot be verified";
inline constexpr const char* SBadSignature = "The signature of '%s' does not match any update key";
inline constexpr const char* SBadDigest = "The SHA-256 of '%s' does not match the manifest";
inline constexpr const char* STooLarge = "'%s' is larger than an update file can be";
inline constexpr const char* SNoDigestLog = "The manifest gives no SHA256 for '%s': nothing is offered";
inline constexpr const char* SUnpackFailed = "Unpacking '%s' failed (exit code %d)";

}  // namespace rumbo::texts
