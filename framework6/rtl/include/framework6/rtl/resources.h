// The framework's texts, kept in one place as a program's resource strings are.
#pragma once

namespace fw6::res {

// Each text holding %s or %d is a format pattern: %s takes a text and %d an integer, filled in the
// order they appear. A text without placeholders is used as it stands.
inline constexpr const char* SInvalidObjectReference = "Invalid object reference (%s)!";
// Two type names, the left object's first: with "A" and "B" it reads "Could not compare object of
// type 'A' to object of type 'B'".
inline constexpr const char* SCannotCompare = "Could not compare object of type '%s' to object of type '%s'";
inline constexpr const char* SNullPointer = "Null pointer!";
// Three integers in order: the index, then the lowest and the highest valid index. Index 5 in a
// four-item list counted from 0 gives "Index 5 is out of bounds [0..3]".
inline constexpr const char* SIndexOutOfBounds = "Index %d is out of bounds [%d..%d]";
inline constexpr const char* SPropertyNotFound = "Property '%s'not found.";
inline constexpr const char* SCannotExecuteFile = "Cannot execute file '%s'";
inline constexpr const char* SInvalidNumber = "Invalid number: '%s'";
// The one %s is the key that was already in use when a singleton was registered under it.
inline constexpr const char* SSingletonKeyViolation = "Singleton object key violation: '%s'";
inline constexpr const char* SSystemBusy = "System is busy.";
inline constexpr const char* SCannotCopyFile = "Cannot copy file '%s'";
inline constexpr const char* SPathTooLong = "Path name '%s'is too long.";
inline constexpr const char* SWindowsFolder = "Cannot save user-created data to Windows system folder.";
inline constexpr const char* SCouldNotCreateDirectory = "Could not create directory '%s'";
inline constexpr const char* SValidateSignatureBuffer = "ValidateFileSignature(): Too small buffer!";
inline constexpr const char* SUnknownFileFormat = "Unknown file format: '%s'";
// Two version texts: first the file's version, then the version it falls short of.
inline constexpr const char* SFileVersionOlder = "File version '%s' is older than '%s'";
inline constexpr const char* SAssertionFailure = "Assertion failure";
// A range of 0 is the case CReproducibleRandom::Next rejects, since its modulo would then have no
// divisor.
inline constexpr const char* SRandomRange = "Range must not be 0";
inline constexpr const char* SDebugReferenceListing = "-> Debug Reference Listing:";
inline constexpr const char* SSafeModeExpected = "SafeMode = %d expected.";
// These two texts are the ones CPersistent's CheckNotWriting and CheckNotReading name. They apply
// when an object's data output or input starts again while one is still running.
inline constexpr const char* SRecursiveDataOutput = "Recursive data output";
inline constexpr const char* SRecursiveDataInput = "Recursive data input";
// The %d is the length read from the stream. It is reported when that length is below 0 or beyond
// the bytes left, before anything is allocated for it.
inline constexpr const char* SInvalidStreamLength = "Invalid length %d in the data stream";
// EndBlock cannot store a length above 65535. Closing a 70000-byte block gives "Block of 70000
// bytes is longer than 65535 bytes".
inline constexpr const char* SBlockTooLarge = "Block of %d bytes is longer than 65535 bytes";
// The rejected ordinal value comes first, then the property's name.
inline constexpr const char* SInvalidOrdinal = "Invalid value %d for property '%s'";
inline constexpr const char* SInvalidFileSize = "Invalid file size: '%s'";
inline constexpr const char* SInvalidBase64EncodingValue = "Invalid base 64 encoding value: '%d'";
inline constexpr const char* SInvalidBase64DecodingValue = "Invalid base 64 decoding value: '%s'";
inline constexpr const char* SBufferOverflow = "Buffer overflow.";
// The %d is the least number of characters a password must have.
inline constexpr const char* SPasswordTooShort = "Password must be at least %d characters.";
inline constexpr const char* SOutputBufferTooSmall = "Output buffer too small";
inline constexpr const char* SInvalidBufferSize = "Invalid buffer size";
inline constexpr const char* SInvalidEncryptedPassword = "Invalid encrypted password!";

// CryptoAPI context.
inline constexpr const char* SUnableToAcquireContext = "Unable to acquire context.";
inline constexpr const char* SProviderNotFound = "Cryptographic Service Provider not found.";
inline constexpr const char* SInstallEncryptionPack =
    "Please install Internet Explorer High Encryption Pack using the following link:";
// Where the enhanced provider comes from on this platform.
inline constexpr const char* SEncryptionPackSource = "the Debian package libssl3 (OpenSSL's legacy provider)";
// These texts name, one each, the steps of the password path that can fail: hashing the password,
// deriving its key, sizing the buffer, encrypting or decrypting, and destroying the key and the
// hash.
inline constexpr const char* SUnableToCreateHash = "Unable to create hash object.";
inline constexpr const char* SUnableToHashPassword = "Unable to hash password data.";
inline constexpr const char* SUnableToDeriveKey = "Unable to derive password hash key.";
inline constexpr const char* SUnableToDestroyOldKey = "Unable to destroy old password key.";
inline constexpr const char* SUnableToDestroyHash = "Unable to destroy hash object.";
inline constexpr const char* SUnableToDetermineSize = "Unable to determine buffer size.";
inline constexpr const char* SUnableToEncrypt = "Unable to encrypt data.";
inline constexpr const char* SUnableToDecrypt = "Unable to decrypt data. Possibly incorrect password.";
inline constexpr const char* SUnableToDestroyKey = "Unable to destroy password key.";
inline constexpr const char* SUnableToReleaseContext = "Unable to release context.";
inline constexpr const char* SUnknown = "Unknown";
inline constexpr const char* SUnknownVersion = "??.??";
inline constexpr const char* SConfirmation = "Confirmation";
// The text for a save call whose list of file-type descriptions and list of extensions differ in
// length.
inline constexpr const char* SSaveFileMismatch =
    "DoSaveFile(): Number of descriptions mismatches number of extensions";
inline constexpr const char* SWarning = "Warning";
inline constexpr const char* SError = "Error";

// Version resource labels.
inline constexpr const char* SCompanyName = "Company name";
// These are labels for the named fields of a version resource, one per field.
inline constexpr const char* SFileDescription = "File description";
inline constexpr const char* SFileVersion = "File version";
inline constexpr const char* SInternalName = "Internal name";
inline constexpr const char* SLegalCopyright = "Legal copyright";
inline constexpr const char* SLegalTrademarks = "Legal trademarks";
inline constexpr const char* SOriginalFileName = "Original file name";
inline constexpr const char* SProductName = "Product name";
inline constexpr const char* SProductVersion = "Product version";
inline constexpr const char* SComments = "Comments";

// Locale labels.
inline constexpr const char* SLocaleId = "Locale ID";
// These are labels for the parts of a locale.
inline constexpr const char* SLanguage = "Language";
inline constexpr const char* SCountry = "Country";
inline constexpr const char* SVariant = "Variant";

// Measurement units.
inline constexpr const char* SMillimeters = "Millimeters";
// These are display names of the measurement units, one per unit.
inline constexpr const char* SCentimeters = "Centimeters";
inline constexpr const char* SInches = "Inches";
inline constexpr const char* SPoints = "Points";
inline constexpr const char* SPicas = "Picas";
inline constexpr const char* SPixels = "Pixels";
inline constexpr const char* STwips = "Twips";

}  // namespace fw6::res
