/*
 * Builds FormatError messages from a fixed text for the error kind plus an optional detail, for
 * example "password too short: 6". The kind and the detail stay available apart from the message
 * for callers that map them to their own exceptions.
 */
#include "fwformats/format_error.h"

namespace fwformats {

namespace {
const char* KindText(FormatErrorKind kind) {
  switch (kind) {
    case FormatErrorKind::Base64InvalidEncodingValue: return "invalid base 64 encoding value";
    case FormatErrorKind::Base64InvalidDecodingValue: return "invalid base 64 decoding value";
    case FormatErrorKind::CipherPasswordTooShort: return "password too short";
    case FormatErrorKind::CipherInvalidBufferSize: return "invalid buffer size";
    case FormatErrorKind::CipherInvalidEncryptedPassword: return "invalid encrypted password";
    case FormatErrorKind::FileUnknownFormat: return "unknown file format";
    case FormatErrorKind::FileInvalidSize: return "invalid file size";
    case FormatErrorKind::IniTooLarge: return "ini text too large";
    case FormatErrorKind::IniInvalidText: return "invalid ini name or value";
    case FormatErrorKind::IniWriteFailed: return "could not write the ini file";
  }
  // Reached only for a value outside the listed enumerators, since each enumerator has its own
  // case.
  return "format error";
}

std::string MessageOf(FormatErrorKind kind, const std::string& detail) {
  std::string message = KindText(kind);
  // An empty detail leaves only the kind's text, with no colon.
  if (!detail.empty()) message.append(": ").append(detail);
  return message;
}
}  // namespace

// The base is built first, so MessageOf reads detail before it is moved into detail_.
FormatError::FormatError(FormatErrorKind kind, std::string detail)
    : std::runtime_error(MessageOf(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

}  // namespace fwformats
