/*
 * Provides key-holding crypto contexts and the simple encrypter and decrypter that use them. A
 * context checks and stores a password, and CSimpleCryptoContext turns it into a cipher key
 * object, starting from the application key. Each simple processor creates its own simple context.
 * In Process it runs the cipher over one whole input block and turns cipher errors into crypto
 * exceptions.
 */
#include "framework6/rtl/crypto.h"

#include "delphi/format.h"
#include "fwformats/format_error.h"
#include "framework6/rtl/base64_coding.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"

namespace fw6 {

using Constants = fwformats::SimpleCipherConstants;

std::string CAbstractCryptoContext::GetKeyText() const { return fwformats::CipherKeyText(GetKey()); }

// Setting the current key again returns before the length check, so it is never rejected for
// length.
void CAbstractCryptoContext::SetPassword(const std::string& key) {
  if (key == GetKey()) return;
  if (key.size() < Constants::kMinimumPasswordLength)
    throw CCryptoException(delphi::Format(res::SPasswordTooShort, int(Constants::kMinimumPasswordLength)));
  SetKey(key);
}

CSimpleCryptoContext::CSimpleCryptoContext(TComponent* owner)
    : CAbstractCryptoContext(owner), cipher_(std::make_unique<fwformats::SimpleCipherKey>(fwformats::ApplicationKey())) {}

std::string CSimpleCryptoContext::Name() const { return std::string(Constants::kName); }
std::string CSimpleCryptoContext::Version() const { return std::string(Constants::kVersion); }
// Builds a fresh cipher key object each time, replacing the previous one.
void CSimpleCryptoContext::SetKey(const std::string& key) { cipher_ = std::make_unique<fwformats::SimpleCipherKey>(key); }

void CAbstractCryptoComponent::RaiseError(const std::string& message) { throw CCryptoException(message); }

namespace {

// The cipher's own refusals go through the processor's raise operation.
template <class F>
std::int64_t CipherCall(CAbstractCryptoComponent& processor, F f, void (CAbstractCryptoComponent::*raise)(const std::string&)) {
  try {
    return std::int64_t(f());
  } catch (const fwformats::FormatError& e) {
    // A buffer-size or encrypted-password refusal goes through the processor's raise operation. If
    // that returns, or for any other kind, RaiseFormatError throws.
    switch (e.Kind()) {
      case fwformats::FormatErrorKind::CipherInvalidBufferSize: (processor.*raise)(res::SInvalidBufferSize); break;
      case fwformats::FormatErrorKind::CipherInvalidEncryptedPassword:
        (processor.*raise)(res::SInvalidEncryptedPassword);
        break;
      default: break;
    }
    RaiseFormatError(e);
  }
}

}  // namespace

CSimpleEncrypter::CSimpleEncrypter(TComponent* owner) : CAbstractEncrypter(owner) {
  SetContext(New<CSimpleCryptoContext>(this));
}

// The end-of-input flag is ignored: each call enciphers the given block on its own, into at most
// outputCapacity bytes, and returns what the cipher returns.
std::int64_t CSimpleEncrypter::Process(const void* input, std::int64_t inputCount, bool, std::int64_t outputCapacity,
                                       void* output) {
  const auto& cipher = static_cast<CSimpleCryptoContext*>(Context())->Cipher();
  return CipherCall(*this, [&] {
    return cipher.Encrypt(static_cast<const std::uint8_t*>(input), std::size_t(inputCount),
                          static_cast<std::uint8_t*>(output), std::size_t(outputCapacity));
  }, &CSimpleEncrypter::RaiseError);
}

CSimpleDecrypter::CSimpleDecrypter(TComponent* owner) : CAbstractDecrypter(owner) {
  SetContext(New<CSimpleCryptoContext>(this));
}

// Mirrors the encrypter, deciphering one whole block per call with the end flag ignored.
std::int64_t CSimpleDecrypter::Process(const void* input, std::int64_t inputCount, bool, std::int64_t outputCapacity,
                                       void* output) {
  const auto& cipher = static_cast<CSimpleCryptoContext*>(Context())->Cipher();
  return CipherCall(*this, [&] {
    return cipher.Decrypt(static_cast<const std::uint8_t*>(input), std::size_t(inputCount),
                          static_cast<std::uint8_t*>(output), std::size_t(outputCapacity));
  }, &CSimpleDecrypter::RaiseError);
}

}  // namespace fw6
