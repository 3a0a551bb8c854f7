// The cipher context over the CryptoAPI (unit KuWinCrypto): RC2 with a key
// derived from the MD5 of the key text, and the processors that use it.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/crypto.h"

namespace fw6 {

class CDefaultCryptoContext : public CAbstractCryptoContext {
  DELPHI_COMPONENT_CLASS(CDefaultCryptoContext, CAbstractCryptoContext)

 public:
  // Acquires the enhanced provider's default container and takes the
  // application key.
  explicit CDefaultCryptoContext(TComponent* owner);
  // Destroys the key and releases the context; failures there are dropped
  // (a destructor cannot raise).
  ~CDefaultCryptoContext() override;

  void AcquireContext(const char* container, const char* provider);

  std::uintptr_t ProviderHandle() const override { return provider_; }
  std::uintptr_t KeyHandle() const override { return key_; }
  std::string ContainerName() const override { return containerName_; }
  std::string Name() const override { return providerName_; }
  std::string Version() const override { return version_; }
  std::string GetKey() const override { return keyValue_; }
  // MD5 of the key text, then an RC2 key of 128 bits derived from it.
  void SetKey(const std::string& key) override;
  // The size of the final encrypted block of size bytes.
  std::int64_t GetEncryptedSize(std::int64_t size) override;

 private:
  std::uintptr_t provider_ = 0;
  std::uintptr_t key_ = 0;
  std::string providerName_ = "Unknown";
  std::string containerName_ = "Unknown";
  std::string version_ = "??.??";
  std::string keyValue_;
};

class CEncrypter : public CAbstractEncrypter {
  DELPHI_COMPONENT_CLASS(CEncrypter, CAbstractEncrypter)

 public:
  explicit CEncrypter(TComponent* owner);
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;
};

class CDecrypter : public CAbstractDecrypter {
  DELPHI_COMPONENT_CLASS(CDecrypter, CAbstractDecrypter)

 public:
  explicit CDecrypter(TComponent* owner);
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;
};

}  // namespace fw6
