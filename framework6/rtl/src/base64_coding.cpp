/*
 * Maps the format library's errors onto the framework's exception classes and wraps Base64 coding
 * in two executable components. The encoder turns the bytes at Input/InputSize into text held in
 * its line list. The decoder turns its line list's text into a C-heap output block that it owns
 * and registers with the debug registry. Both do their work in DoExecute, reached through Execute,
 * and both pass format failures to RaiseFormatError so callers only see framework exceptions.
 */
#include "framework6/rtl/base64_coding.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "delphi/format.h"
#include "fwformats/base64.h"
#include "fwformats/format_error.h"
#include "framework6/rtl/debug.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/system.h"

namespace fw6 {

// Always throws. Anything that is not a FormatError becomes a CSystemException with its text. A
// FormatError is chosen by kind: its Detail is parsed as an integer for the encoding and password
// messages, and the file name appears only in the two file messages.
void RaiseFormatError(const std::exception& error, const std::string& fileName) {
  const auto* e = dynamic_cast<const fwformats::FormatError*>(&error);
  if (!e) throw CSystemException(error.what());
  using K = fwformats::FormatErrorKind;
  switch (e->Kind()) {
    case K::Base64InvalidEncodingValue:
      throw CConvertException(delphi::Format(res::SInvalidBase64EncodingValue, std::atoi(e->Detail().c_str())));
    case K::Base64InvalidDecodingValue:
      throw CConvertException(delphi::Format(res::SInvalidBase64DecodingValue, e->Detail()));
    case K::CipherPasswordTooShort:
      throw CCryptoException(delphi::Format(res::SPasswordTooShort, std::atoi(e->Detail().c_str())));
    case K::CipherInvalidBufferSize: throw CCryptoException(res::SInvalidBufferSize);
    case K::CipherInvalidEncryptedPassword: throw CCryptoException(res::SInvalidEncryptedPassword);
    case K::FileUnknownFormat: throw CIOException(delphi::Format(res::SUnknownFileFormat, fileName));
    case K::FileInvalidSize: throw CIOException(delphi::Format(res::SInvalidFileSize, fileName));
    default: throw CIOException(e->what());
  }
}

// CBase64Encoder

CBase64Encoder::CBase64Encoder(TComponent* owner) : CExecutableComponent(owner), lines_(New<CStringList>()) {}

void CBase64Encoder::CheckCanExecute() {
  CExecutableComponent::CheckCanExecute();
  // Encode relies on this check passing: it points Input at a static byte when given null data, so
  // an empty call still runs.
  if (!Input) delphi::AssertionFailed(res::SAssertionFailure, "KuBase64Coding");
}

void CBase64Encoder::DoExecute() {
  try {
    // A negative InputSize is clamped to zero, so it encodes to empty text instead of wrapping to
    // a huge unsigned count.
    lines_->SetText(fwformats::Base64Encode(static_cast<const std::uint8_t*>(Input), std::size_t(std::max(InputSize, 0))));
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
}

void CBase64Encoder::Encode(const void* data, std::int32_t size, std::string& text) {
  TOwned<CBase64Encoder> encoder(New<CBase64Encoder>(nullptr));
  // An empty block still runs: the text is then empty.
  static const std::uint8_t kNothing = 0;
  encoder->Input = data ? data : &kNothing;
  encoder->InputSize = data ? size : 0;
  encoder->Execute();
  text = encoder->Lines()->Text();
}

// CBase64Decoder

CBase64Decoder::CBase64Decoder(TComponent* owner) : CExecutableComponent(owner), lines_(New<CStringList>()) {}

CBase64Decoder::~CBase64Decoder() { FreeOutput(); }

void CBase64Decoder::FreeOutput() {
  if (!output_) return;
  if (CAbstractDebug* debug = CSystem::DebugIfCreated()) debug->RemoveReference(output_);
  std::free(output_);
  output_ = nullptr;
  outputSize_ = 0;
}

void CBase64Decoder::DoExecute() {
  // Each run drops the previous result first, so an empty text leaves the output null with size
  // zero.
  FreeOutput();
  const std::string text = lines_->Text();
  if (text.empty()) return;
  const std::size_t capacity = fwformats::Base64DecodeCapacity(text.size());
  output_ = static_cast<std::uint8_t*>(std::calloc(capacity, 1));
  if (!output_) throw std::bad_alloc();
  CSystem::Debug()->AddMemory(output_);
  std::vector<std::uint8_t> bytes;
  // Runs on both paths. After a failed decode it keeps whatever bytes were produced before the
  // error, and then the exception is raised.
  auto keep = [&] {
    // The capacity always holds what the text can decode to.
    if (!bytes.empty()) std::memcpy(output_, bytes.data(), std::min(bytes.size(), capacity));
    outputSize_ = static_cast<std::int32_t>(std::min(bytes.size(), capacity));
  };
  try {
    fwformats::Base64Decode(text, bytes);
  } catch (const fwformats::FormatError& e) {
    keep();
    RaiseFormatError(e);
  }
  keep();
}

}  // namespace fw6
