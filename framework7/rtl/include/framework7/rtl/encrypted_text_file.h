// The framework's enciphered text files: a file header with the signature
// "WOQR", a length, and the enciphered text in Base64 form.
#pragma once
#include <string>

#include "framework7/rtl/classes.h"

namespace fw7 {

class CEncryptedTextFile : public CPersistent {
  FW7_CLASS(CEncryptedTextFile, CPersistent)

 public:
  static constexpr const char* Signature = "WOQR";

  std::string Text;      // the deciphered text
  std::string FileName;  // of the last successful load
  std::string Key;

  // Whether the file's header carries "WOQR"; an unreadable file raises the
  // platform's file error.
  static bool IsEncryptedFile(const std::string& fileName);
  // Reads and deciphers; CIOException for another signature or a length
  // field beyond the file's end, CCryptoException for a wrong key (Text then
  // holds the undeciphered Base64 text).
  void LoadFromFile(const std::string& fileName, const std::string& key);
  // Writes Text enciphered with key, as a producer of such files does.
  void SaveToFile(const std::string& fileName, const std::string& key) const;
};

}  // namespace fw7
