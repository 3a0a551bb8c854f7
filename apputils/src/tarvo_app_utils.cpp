/*
 * Implements the library's C exports over the framework's encrypted text file class and the
 * platform digest. The two file exports run their work through Guarded, which empties the shared
 * last-error string, runs the work and turns any exception into its message and the result 0, so
 * GetLastErrorMessage reads what the latest guarded call left. DecryptFile reads and decrypts the
 * whole file on every call, for the size query as well as for the copy. HashMD5 stays outside
 * Guarded: it leaves the error text alone, and on bad arguments or a failure it writes nothing to
 * dest.
 */
#include "apputils/tarvo_app_utils.h"

#include <cstring>
#include <exception>
#include <string>

#include "delphi/platform_exceptions.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/crypt/digest.h"

namespace {

// Process-wide and unguarded: one caller thread at a time.
std::string lastError;
bool suppress = false;

// Declared after lastError, so at static destruction it runs first, while the string still exists.
struct ClearedAtUnload {
  ~ClearedAtUnload() { lastError.clear(); }
} clearedAtUnload;

// Runs an export's work: clears the last error, turns every exception into
// its message and the failure result 0.
template <typename Work>
int Guarded(Work work) {
  try {
    lastError.clear();
    return work();
  } catch (const std::exception& e) {
    // Assigning the message can itself throw while allocating; that is swallowed so that no
    // exception leaves the export.
    try {
      lastError = e.what();
    } catch (...) {
    }
  } catch (...) {
    lastError = "Unknown error";
  }
  return 0;
}

std::string DecryptedText(const char* fileName) {
  fw7::TOwned<fw7::CEncryptedTextFile> file(fw7::New<fw7::CEncryptedTextFile>());
  file->LoadFromFile(fileName, fw7::CApplicationKey::Get());
  return file->Text;
}

}  // namespace

extern "C" {

void SuppressExceptions() { suppress = true; }

char* GetLastErrorMessage(char* buffer, unsigned maxLen) {
  if (buffer != nullptr && maxLen != 0) {
    // With maxLen 3 and the text "Insufficient buffer", "Ins" is copied and the zero goes to
    // buffer[3], which is why the buffer needs maxLen + 1 bytes.
    const size_t n = std::min<size_t>(maxLen, lastError.size());
    std::memcpy(buffer, lastError.data(), n);
    buffer[n] = '\0';
  }
  return buffer;
}

int IsEncryptedFile(const char* fileName) {
  return Guarded([&] {
    if (fileName == nullptr) throw fw7::Exception("No file name");
    return fw7::CEncryptedTextFile::IsEncryptedFile(fileName) ? -1 : 0;
  });
}

int DecryptFile(const char* fileName, char* buffer, unsigned* size) {
  return Guarded([&] {
    // Checked before any file access, so a bad call never opens the file.
    if (fileName == nullptr || size == nullptr) throw fw7::Exception("Invalid parameter");
    const std::string text = DecryptedText(fileName);
    const size_t needed = text.size() + 1;
    // A text of UINT32_MAX bytes or more would need a count that *size cannot hold.
    if (needed > UINT32_MAX) throw fw7::Exception("Insufficient buffer");
    // Size query: a 10-character text stores 11 and returns -1 without touching buffer.
    if (buffer == nullptr || *size == 0) {
      *size = static_cast<unsigned>(needed);
      return -1;
    }
    if (*size < needed) throw fw7::Exception("Insufficient buffer");
    std::memcpy(buffer, text.c_str(), needed);
    return -1;
  });
}

void HashMD5(char* dest, const void* data, int dataSize) {
  // Null data with dataSize 0 is accepted and gives the digest of no bytes.
  if (dest == nullptr || dataSize < 0 || (data == nullptr && dataSize > 0)) return;
  try {
    cryptography::Digest md5(cryptography::DigestAlgorithm::Md5);
    md5.Update(data, static_cast<size_t>(dataSize));
    const std::string hex = cryptography::HexUpper(md5.Final());
    // The copy includes the terminating zero: 32 digits plus one byte, hence the 33 bytes dest
    // needs.
    std::memcpy(dest, hex.c_str(), hex.size() + 1);
  } catch (...) {
  }
}

}  // extern "C"
