/*
 * Cipher support around the format library's simple cipher. A process-wide application key seeds
 * each new context. A context checks a password and rebuilds its cipher key from it. Encrypters
 * and decrypters run that cipher through CipherCall, which converts library errors into framework
 * exceptions. CCryptoComponent sets its Key on a fresh processor for each call, encrypts or
 * decrypts a buffer in place, and for text wraps the bytes in Base64.
 */
#include "framework7/rtl/crypto.h"

#include <cstring>
#include <vector>

#include "fwformats/base64.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/base64.h"
#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

using Constants = fwformats::SimpleCipherConstants;

// CApplicationKey

std::string CApplicationKey::Get() { return fwformats::ApplicationKey(); }
void CApplicationKey::Set(const std::string& key) { fwformats::SetApplicationKey(key); }
void CApplicationKey::Reset() { fwformats::ResetApplicationKey(); }

// Contexts

std::string CAbstractCryptoContext::GetKeyText() const { return fwformats::CipherKeyText(GetKey()); }

// An unchanged key is ignored and an empty key is accepted. Any other key shorter than the
// cipher's minimum throws before the cipher changes.
void CAbstractCryptoContext::SetPassword(const std::string& key) {
  if (key == GetKey()) return;
  if (!key.empty() && key.size() < Constants::kMinimumPasswordLength)
    throw CCryptoException(Format(res::SPasswordTooShort, int(Constants::kMinimumPasswordLength)));
  SetKey(key);
}

CSimpleCryptoContext::CSimpleCryptoContext(TComponent* owner)
    : CAbstractCryptoContext(owner), cipher_(std::make_unique<fwformats::SimpleCipherKey>(CApplicationKey::Get())) {}

std::string CSimpleCryptoContext::GetName() const { return std::string(Constants::kName); }

std::string CSimpleCryptoContext::GetVersion() const { return std::string(Constants::kVersion); }

// Each call replaces the cipher object with a new one built from key.
void CSimpleCryptoContext::SetKey(const std::string& key) { cipher_ = std::make_unique<fwformats::SimpleCipherKey>(key); }

// Processors

void CAbstractCryptoProcessor::RaiseError(const std::string& message) { throw CCryptoException(message); }

namespace {
template <class F>
std::int64_t CipherCall(F f) {
  try {
    return std::int64_t(f());
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
}
}  // namespace

// The context is made with the encrypter as its owner.
CSimpleEncrypter::CSimpleEncrypter(TComponent* owner) : CAbstractEncrypter(owner), context_(New<CSimpleCryptoContext>(this)) {}

std::int64_t CSimpleEncrypter::Process(const void* input, std::int64_t inputCount, bool, std::int64_t outputCapacity,
                                       void* output) {
  // The eof flag is unused, so each call encrypts the given block on its own. The return value is
  // the number of bytes written to output.
  return CipherCall([&] {
    return context_->Cipher().Encrypt(static_cast<const std::uint8_t*>(input), std::size_t(inputCount),
                                      static_cast<std::uint8_t*>(output), std::size_t(outputCapacity));
  });
}

CSimpleDecrypter::CSimpleDecrypter(TComponent* owner) : CAbstractDecrypter(owner), context_(New<CSimpleCryptoContext>(this)) {}

std::int64_t CSimpleDecrypter::Process(const void* input, std::int64_t inputCount, bool, std::int64_t outputCapacity,
                                       void* output) {
  return CipherCall([&] {
    return context_->Cipher().Decrypt(static_cast<const std::uint8_t*>(input), std::size_t(inputCount),
                                      static_cast<std::uint8_t*>(output), std::size_t(outputCapacity));
  });
}

// Components

CCryptoComponent::CCryptoComponent(TComponent* owner) : CComponent(owner), Key(CApplicationKey::Get()) {}

std::size_t CCryptoComponent::GetEncryptedSize(std::size_t size) {
  // A throwaway encrypter with the current Key answers the size query, and TOwned frees it on
  // return.
  TOwned<CAbstractEncrypter> encrypter(CreateEncrypter());
  encrypter->GetContext().SetPassword(Key);
  return encrypter->GetContext().GetEncryptedSize(size);
}

void CCryptoComponent::RunProcessor(CAbstractCryptoProcessor* processor, void* buffer, std::size_t& size,
                                    std::size_t capacity) {
  // Ownership is taken at once, so the processor is freed even if SetPassword or Execute throws.
  TOwned<CAbstractCryptoProcessor> owned(processor);
  processor->GetContext().SetPassword(Key);
  processor->SetInput(buffer);
  processor->SetInputSize(size);
  // Input and output are the same buffer, so the data is transformed in place, and size becomes
  // the number of bytes written.
  processor->SetOutput(buffer);
  processor->SetOutputSize(capacity);
  processor->Execute();
  size = processor->ProcessedSize();
}

void CCryptoComponent::EncryptBuffer(void* buffer, std::size_t& size, std::size_t capacity) {
  // Capacity is checked before the in-place encryption, so a too-small buffer is refused before
  // any byte changes.
  if (capacity < GetEncryptedSize(size)) throw CCryptoException(res::SOutputBufferTooSmall);
  RunProcessor(CreateEncrypter(), buffer, size, capacity);
}

void CCryptoComponent::DecryptBuffer(void* buffer, std::size_t& size, std::size_t capacity) {
  RunProcessor(CreateDecrypter(), buffer, size, capacity);
}

void CCryptoComponent::EncryptText(std::string& text) {
  if (text.empty()) return;
  const std::size_t n = text.size();
  // The block holds the encrypted size plus one zero byte, and the plain text is copied into its
  // start.
  std::vector<std::uint8_t> block(GetEncryptedSize(n) + 1, 0);
  std::memcpy(block.data(), text.data(), n);
  std::size_t size = n;
  EncryptBuffer(block.data(), size, block.size());
  text = CBase64Encoder::Encode(block.data(), size);
}

void CCryptoComponent::DecryptText(std::string& text) {
  if (text.empty()) return;
  std::vector<std::uint8_t> decoded;
  try {
    fwformats::Base64Decode(text, decoded);
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
  // The extra byte leaves room for the terminator written at block[size] even when the decrypted
  // size fills the capacity.
  std::vector<std::uint8_t> block(GetEncryptedSize(decoded.size()) + 1, 0);
  if (!decoded.empty()) std::memcpy(block.data(), decoded.data(), decoded.size());
  std::size_t size = decoded.size();
  DecryptBuffer(block.data(), size, block.size());
  block[size] = 0;
  // The result is read as a C string, so it ends at the first zero byte in the decrypted data.
  text = std::string(reinterpret_cast<const char*>(block.data()));
}

CAbstractEncrypter* CSimpleCryptoComponent::CreateEncrypter() { return New<CSimpleEncrypter>(this); }

CAbstractDecrypter* CSimpleCryptoComponent::CreateDecrypter() { return New<CSimpleDecrypter>(this); }

}  // namespace fw7
