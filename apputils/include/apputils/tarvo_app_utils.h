// The application utilities library's exports (libTarvoAppUtils.so): the
// framework's encrypted text files and MD5 digests for programs outside the
// framework. IsEncryptedFile and DecryptFile clear the last-error text when
// they start and set it to the message of any failure; nothing is ever
// raised across the library's boundary.
#pragma once

#define TARVO_EXPORT __attribute__((visibility("default")))

extern "C" {

// Kept for callers that ask for failure results instead of exceptions; the
// exports never let an exception out either way.
TARVO_EXPORT void SuppressExceptions();
// Copies at most maxLen characters of the last error and a zero into buffer
// (maxLen + 1 bytes); nothing for a null buffer or maxLen 0. Returns buffer.
TARVO_EXPORT char* GetLastErrorMessage(char* buffer, unsigned maxLen);
// -1 when the file is one of the framework's encrypted text files, else 0.
TARVO_EXPORT int IsEncryptedFile(const char* fileName);
// Two calls: with a null buffer or *size 0 the size needed (text + 1) is
// stored through size; else the text and a zero are copied. -1 on success,
// 0 on failure ("Insufficient buffer" when *size is too small; a null size fails).
TARVO_EXPORT int DecryptFile(const char* fileName, char* buffer, unsigned* size);
// dest (33 bytes) := the MD5 digest of dataSize bytes as 32 upper-case hex digits.
TARVO_EXPORT void HashMD5(char* dest, const void* data, int dataSize);

}  // extern "C"
