/*
 * Wraps the Windows CryptoAPI. CDefaultCryptoContext acquires a provider, records its name,
 * container and version, and derives a session key from a password hash. CEncrypter and CDecrypter
 * each create their own context and run data through its key in place, in the output buffer. API
 * failures become CCryptoException, with the system error text appended when the platform reports
 * an error code.
 */
#include "framework6/rtl/win_crypto.h"

#include <cstring>
#include <vector>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "platform/crypt/wincrypt.h"
#include "platform/errors.h"

namespace fw6 {

namespace {

// The message, then CR LF and the system's text when Windows reports a code.
[[noreturn]] void Fail(const std::string& message) {
  // The error code is read first, before any string work can overwrite it.
  const win::DWORD code = win::GetLastError();
  std::string text = message;
  if (code != 0) text += "\r\n" + win::ErrorText(code);
  throw CCryptoException(text);
}

std::string ProviderText(std::uintptr_t provider, win::DWORD param) {
  win::DWORD size = 0;
  // Standard two-call pattern: the first call asks only for the size. A failure or a zero size
  // gives SUnknown.
  if (!win::CryptGetProvParam(provider, param, nullptr, &size, 0) || size == 0) return res::SUnknown;
  std::vector<win::BYTE> text(size);
  if (!win::CryptGetProvParam(provider, param, text.data(), &size, 0)) return res::SUnknown;
  return std::string(reinterpret_cast<const char*>(text.data()));
}

}  // namespace

CDefaultCryptoContext::CDefaultCryptoContext(TComponent* owner) : CAbstractCryptoContext(owner) {
  // Uses the default key container of the enhanced RSA provider, then derives the initial key from
  // the application key.
  AcquireContext(nullptr, win::MS_ENHANCED_PROV_A);
  SetPassword(fwformats::ApplicationKey());
}

CDefaultCryptoContext::~CDefaultCryptoContext() {
  if (key_) win::CryptDestroyKey(key_);
  if (provider_) win::CryptReleaseContext(provider_, 0);
}

void CDefaultCryptoContext::AcquireContext(const char* container, const char* provider) {
  std::uintptr_t handle = 0;
  // NTE_BAD_KEYSET means the key container does not exist yet, so the call is repeated with
  // CRYPT_NEWKEYSET to create it.
  if (!win::CryptAcquireContextA(&handle, container, provider, win::PROV_RSA_FULL, 0)) {
    const win::DWORD code = win::GetLastError();
    if (code == win::NTE_BAD_KEYSET) {
      if (!win::CryptAcquireContextA(&handle, container, provider, win::PROV_RSA_FULL, win::CRYPT_NEWKEYSET))
        throw CCryptoException(res::SUnableToAcquireContext);
    } else {
      std::string text = std::string(res::SProviderNotFound) + "\r" + win::ErrorText(code);
      // When the enhanced provider itself was requested, the message adds installation guidance.
      if (provider && std::strcmp(provider, win::MS_ENHANCED_PROV_A) == 0)
        text += std::string("\r") + res::SInstallEncryptionPack + "\r" + res::SEncryptionPackSource;
      throw CCryptoException(text);
    }
  }
  // The old provider is released only after the new one has been acquired, so a failed acquisition
  // leaves the existing context in place.
  if (provider_) win::CryptReleaseContext(provider_, 0);
  provider_ = handle;
  providerName_ = ProviderText(provider_, win::PP_NAME);
  containerName_ = ProviderText(provider_, win::PP_CONTAINER);
  if (containerName_.empty()) containerName_ = res::SUnknown;
  win::DWORD version = 0, size = sizeof version;
  // The version's low byte is the minor number and the next byte the major number: a value of
  // 0x0200 gives "2.0".
  if (win::CryptGetProvParam(provider_, win::PP_VERSION, reinterpret_cast<win::BYTE*>(&version), &size, 0))
    version_ = std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
  else
    version_ = res::SUnknownVersion;
}

void CDefaultCryptoContext::SetKey(const std::string& key) {
  keyValue_ = key;
  std::uintptr_t hash = 0;
  // The key is derived from an MD5 hash of GetKeyText() rather than from the raw key value.
  if (!win::CryptCreateHash(provider_, win::CALG_MD5, 0, 0, &hash)) Fail(res::SUnableToCreateHash);
  const std::string text = GetKeyText();
  std::uintptr_t newKey = 0;
  try {
    if (!win::CryptHashData(hash, reinterpret_cast<const win::BYTE*>(text.data()), win::DWORD(text.size()), 0))
      Fail(res::SUnableToHashPassword);
    // The upper 16 bits of the flags carry the key length in bits, here 128.
    if (!win::CryptDeriveKey(provider_, win::CALG_RC2, hash, 128u << 16, &newKey)) Fail(res::SUnableToDeriveKey);
  } catch (...) {
    win::CryptDestroyHash(hash);
    throw;
  }
  // Even when the old key cannot be destroyed, the new key is installed before the error is
  // raised.
  if (key_ && !win::CryptDestroyKey(key_)) {
    win::CryptDestroyHash(hash);
    key_ = newKey;
    Fail(res::SUnableToDestroyOldKey);
  }
  key_ = newKey;
  if (!win::CryptDestroyHash(hash)) Fail(res::SUnableToDestroyHash);
}

std::int64_t CDefaultCryptoContext::GetEncryptedSize(std::int64_t size) {
  // A null buffer with final set makes CryptEncrypt report the padded ciphertext size.
  // ERROR_MORE_DATA is accepted as a success here.
  win::DWORD length = win::DWORD(size);
  if (!win::CryptEncrypt(key_, 0, win::TRUE, 0, nullptr, &length, 0) && win::GetLastError() != win::ERROR_MORE_DATA)
    Fail(res::SUnableToDetermineSize);
  return length;
}

CEncrypter::CEncrypter(TComponent* owner) : CAbstractEncrypter(owner) { SetContext(New<CDefaultCryptoContext>(this)); }

std::int64_t CEncrypter::Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                                 void* output) {
  if (outputCapacity < inputCount) RaiseError(res::SOutputBufferTooSmall);
  // CryptEncrypt works in place, so the input is first copied into the output buffer, and memmove
  // allows the two buffers to overlap.
  std::memmove(output, input, std::size_t(inputCount));
  win::DWORD length = win::DWORD(inputCount);
  // Clears the last error so that Fail does not append a stale code left by an earlier call.
  win::SetLastError(0);
  // The capacity is passed as the buffer length, which leaves room for the padding added on the
  // final block. The returned length is the number of bytes produced.
  if (!win::CryptEncrypt(Context()->KeyHandle(), 0, final, 0, static_cast<win::BYTE*>(output), &length,
                         win::DWORD(outputCapacity)))
    Fail(res::SUnableToEncrypt);
  return length;
}

CDecrypter::CDecrypter(TComponent* owner) : CAbstractDecrypter(owner) { SetContext(New<CDefaultCryptoContext>(this)); }

std::int64_t CDecrypter::Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                                 void* output) {
  if (outputCapacity < inputCount) RaiseError(res::SOutputBufferTooSmall);
  std::memmove(output, input, std::size_t(inputCount));
  win::DWORD length = win::DWORD(inputCount);
  win::SetLastError(0);
  // On the final block, padding is removed, so the returned length can be smaller than inputCount.
  if (!win::CryptDecrypt(Context()->KeyHandle(), 0, final, 0, static_cast<win::BYTE*>(output), &length))
    Fail(res::SUnableToDecrypt);
  return length;
}

}  // namespace fw6
