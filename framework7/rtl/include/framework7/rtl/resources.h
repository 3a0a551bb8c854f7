// The run time's texts, kept in one place as a program's resource strings are.
#pragma once

namespace fw7::res {

// CStringTokenizer::NextToken raises this past the last token. It takes no arguments, unlike
// SElementKeyNotFound, which takes the key as a string.
inline constexpr const char* SElementNotFound = "Element not found.";
inline constexpr const char* SElementKeyNotFound = "Element '%s' not found.";
inline constexpr const char* SDuplicateEntry = "Duplicate entry: '%s'";
inline constexpr const char* SInvalidObjectReference = "Invalid object reference (%s)!";
inline constexpr const char* SNullPointer = "Null pointer!";
// Takes two strings: the type name of the object being compared, then that of the other object, in
// the order the sentence reads.
inline constexpr const char* SCannotCompare = "Could not compare object of type '%s' to object of type '%s'";
inline constexpr const char* SAssertionFailure = "Assertion failure";
inline constexpr const char* SError = "Error";
inline constexpr const char* SWarning = "Warning";
inline constexpr const char* SConfirmation = "Confirmation";
// Takes the folder number as an integer (%d), not as text.
inline constexpr const char* SFolderTypeNotSupported = "Folder type (%d) not supported.";
// The conversion error from CMeasurementSystem::ParseValue uses this, quoting the rejected text.
inline constexpr const char* SInvalidNumber = "Invalid number: '%s'";
inline constexpr const char* SInterfaceNotFound = "Interface '%s' not found.";
inline constexpr const char* SSystemBusy = "System is busy.";
inline constexpr const char* SCouldNotCreateDirectory = "Could not create directory '%s'";
inline constexpr const char* SUnknownFileFormat = "Unknown file format: '%s'";
// Takes two strings: first the file's version, then the version it is older than.
inline constexpr const char* SFileVersionOlder = "File version '%s' is older than '%s'";
inline constexpr const char* SInvalidFileSize = "Invalid file size: '%s'";
// This encoding message takes an integer, while the decoding message below takes a string, so the
// argument types differ between the pair.
inline constexpr const char* SInvalidBase64EncodingValue = "Invalid base 64 encoding value: '%d'";
inline constexpr const char* SInvalidBase64DecodingValue = "Invalid base 64 decoding value: '%s'";
inline constexpr const char* SBufferOverflow = "Buffer overflow.";
// Takes the minimum length as an integer.
inline constexpr const char* SPasswordTooShort = "Password must be at least %d characters.";
inline constexpr const char* SOutputBufferTooSmall = "Output buffer too small.";
inline constexpr const char* SInvalidBufferSize = "Invalid buffer size.";
inline constexpr const char* SInvalidEncryptedPassword = "Invalid encrypted password.";
// This message and the next name their routine in the text itself and take no arguments.
inline constexpr const char* SValidateSignatureBuffer = "ValidateFileSignature(): Buffer too small!";
inline constexpr const char* SSaveFileMismatch = "DoSaveFile(): Number of descriptions mismatches number of extensions";
inline constexpr const char* SFileWriteError = "Could not write the file '%s'";
inline constexpr const char* SDefaultTraceListener = "Default Trace Listener";

// Measurement units.
inline constexpr const char* SMillimeters = "Millimeters";
inline constexpr const char* SCentimeters = "Centimeters";
inline constexpr const char* SInches = "Inches";
inline constexpr const char* SPoints = "Points";
inline constexpr const char* SPicas = "Picas";
inline constexpr const char* SPixels = "Pixels";
inline constexpr const char* STwips = "Twips";

}  // namespace fw7::res
