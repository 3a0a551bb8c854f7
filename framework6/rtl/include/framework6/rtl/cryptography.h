// The framework-6 cipher front (class CCryptography): blocks and texts
// enciphered with the framework's own cipher (Simple) or with the classes
// registered for the abstract context, encrypter and decrypter (the
// CryptoAPI ones after InitCrypto), and the enciphered text files. An empty
// Key keeps the context's default, the application key.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

class CCryptography {
 public:
  static std::int64_t GetEncryptedSize(std::int64_t size, const std::string& key, bool simple);
  // In place; a capacity below the enciphered size raises "Output buffer too small".
  static void Encrypt(void* buffer, std::int64_t& size, bool simple, const std::string& key, std::int64_t capacity);
  static void Decrypt(void* buffer, std::int64_t& size, bool simple, const std::string& key, std::int64_t capacity);
  // The text as Base64 lines of its enciphered bytes and back; empty stays empty.
  static void EncryptText(std::string& text, const std::string& key, bool simple);
  static void DecryptText(std::string& text, const std::string& key, bool simple);
  // A ".tx_" file is the text itself; any other carries the framework file
  // header (".sef" "PIRM", ".sse" "PIRT", else "WOQR"), a 32-bit length at
  // 62 and the text. ".ssf" files use the framework's own cipher.
  static void LoadEncryptedTextFile(const std::string& fileName, TStrings& lines);
};

// Unit KuInitCrypto: the framework's one-time initialization, then the
// CryptoAPI classes registered for the abstract context and processors.
void InitCrypto();

}  // namespace fw6
