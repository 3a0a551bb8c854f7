// The one error type of the shared byte formats. Each framework generation
// turns the kind into its own exception class and message text.
#pragma once
#include <stdexcept>
#include <string>

namespace fwformats {

enum class FormatErrorKind {
  Base64InvalidEncodingValue,  // detail: the value (decimal)
  Base64InvalidDecodingValue,  // detail: the offending character
  CipherPasswordTooShort,      // detail: the minimum length (decimal)
  CipherInvalidBufferSize,
  CipherInvalidEncryptedPassword,
  FileUnknownFormat,           // the stored signature differs
  FileInvalidSize,             // a length field does not fit the file
  IniTooLarge,                 // an ini text above the size we accept
  IniInvalidText,              // a name or value that would break the file's lines
  IniWriteFailed,              // detail: the file name
};

class FormatError : public std::runtime_error {
 public:
  FormatError(FormatErrorKind kind, std::string detail = {});
  FormatErrorKind Kind() const { return kind_; }
  const std::string& Detail() const { return detail_; }

 private:
  FormatErrorKind kind_;
  std::string detail_;
};

}  // namespace fwformats
