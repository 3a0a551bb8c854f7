/*
 * Maps format-library errors to the framework's exceptions and wraps the library's Base64 routines
 * for the encoder and decoder components. The encoder turns its raw input into its text lines. The
 * decoder turns the text of its lines into a block from the memory service, which it frees before
 * each decode and on destruction. Library errors are caught at each call and passed to
 * RaiseFormatError, which always throws.
 */
#include "framework7/rtl/base64.h"

#include <cstring>
#include <vector>

#include "fwformats/base64.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

// Never returns. Anything that is not a FormatError becomes a system exception carrying its
// message, and each known kind maps to a Base64, crypto or I/O exception. fileName appears only in
// the two file messages.
void RaiseFormatError(const std::exception& error, const std::string& fileName) {
  const auto* e = dynamic_cast<const fwformats::FormatError*>(&error);
  if (!e) throw CSystemException(error.what());
  using K = fwformats::FormatErrorKind;
  switch (e->Kind()) {
    case K::Base64InvalidEncodingValue:
      // The detail text is read with std::stoi, so for this kind and the short-password kind it
      // must hold a number.
      throw CBase64Exception(Format(res::SInvalidBase64EncodingValue, std::stoi(e->Detail())));
    case K::Base64InvalidDecodingValue: throw CBase64Exception(Format(res::SInvalidBase64DecodingValue, e->Detail()));
    case K::CipherPasswordTooShort: throw CCryptoException(Format(res::SPasswordTooShort, std::stoi(e->Detail())));
    case K::CipherInvalidBufferSize: throw CCryptoException(res::SInvalidBufferSize);
    case K::CipherInvalidEncryptedPassword: throw CCryptoException(res::SInvalidEncryptedPassword);
    case K::FileUnknownFormat: throw CIOException(Format(res::SUnknownFileFormat, fileName));
    case K::FileInvalidSize: throw CIOException(Format(res::SInvalidFileSize, fileName));
    default: throw CIOException(e->what());
  }
}

void CBase64Encoder::Encode() { lines_.SetText(Encode(Input, InputSize)); }

std::string CBase64Encoder::Encode(const void* data, std::size_t size) {
  try {
    // A null pointer is encoded as zero bytes whatever size says, so (nullptr, 10) gives the empty
    // encoding.
    return fwformats::Base64Encode(static_cast<const std::uint8_t*>(data), data ? size : 0);
  } catch (const fwformats::FormatError& e) {
    // RaiseFormatError throws, so control never reaches the end of the function.
    RaiseFormatError(e);
  }
}

CBase64Decoder::~CBase64Decoder() { FreeOutput(); }

void CBase64Decoder::FreeOutput() {
  CMemoryService::FreeMem(output_);
  outputSize_ = 0;
}

void CBase64Decoder::Decode() {
  // The old output is freed first, so an empty text leaves outputSize_ at 0.
  FreeOutput();
  const std::string text = lines_.Text();
  if (text.empty()) return;
  // Room is reserved from the text length before decoding, so the decoded bytes can be copied in
  // without a second allocation.
  output_ = CMemoryService::GetMem(fwformats::Base64DecodeCapacity(text.size()));
  std::vector<std::uint8_t> bytes;
  auto keep = [&] {
    std::memcpy(output_, bytes.data(), bytes.size());
    outputSize_ = bytes.size();
  };
  try {
    fwformats::Base64Decode(text, bytes);
  } catch (const fwformats::FormatError& e) {
    // Whatever bytes the decoder left in the vector are copied out before the exception, so a
    // caller that catches it can still read output_ and outputSize_.
    keep();
    RaiseFormatError(e);
  }
  keep();
}

}  // namespace fw7
