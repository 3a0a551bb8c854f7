// Cipher contexts and processors (unit KuCrypto) and the framework's own
// cipher, byte for byte the one framework-7 uses (fwformats/simple_cipher.h),
// so a text enciphered by one generation deciphers in the other.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fwformats/simple_cipher.h"
#include "framework6/rtl/buffer.h"

namespace fw6 {

class CAbstractCryptoContext : public CComponent {
  DELPHI_CLASS(CAbstractCryptoContext, CComponent)

 public:
  using CComponent::CComponent;
  virtual std::uintptr_t ProviderHandle() const { return 0; }
  virtual std::uintptr_t KeyHandle() const { return 0; }
  virtual std::string ContainerName() const { return {}; }
  virtual std::string Name() const = 0;
  virtual std::string Version() const = 0;
  virtual std::string GetKey() const = 0;
  // The key embedded into the cipher's key template.
  virtual std::string GetKeyText() const;
  virtual void SetKey(const std::string& key) = 0;
  virtual std::int64_t GetEncryptedSize(std::int64_t size) = 0;
  // Nothing for the current key; any other key (the empty one too) shorter
  // than 6 characters raises "Password must be at least %d characters.".
  void SetPassword(const std::string& key);
};

class CSimpleCryptoContext : public CAbstractCryptoContext {
  DELPHI_COMPONENT_CLASS(CSimpleCryptoContext, CAbstractCryptoContext)

 public:
  // Starts with the application key.
  explicit CSimpleCryptoContext(TComponent* owner);
  std::string Name() const override;
  std::string Version() const override;
  std::string GetKey() const override { return cipher_->Key(); }
  void SetKey(const std::string& key) override;
  std::int64_t GetEncryptedSize(std::int64_t size) override { return size + 4; }
  const fwformats::SimpleCipherKey& Cipher() const { return *cipher_; }

 private:
  std::unique_ptr<fwformats::SimpleCipherKey> cipher_;
};

// A buffer processor with a cipher context; its errors are CCryptoException.
class CAbstractCryptoComponent : public CAbstractBufferProcessor {
  DELPHI_CLASS(CAbstractCryptoComponent, CAbstractBufferProcessor)

 public:
  using CAbstractBufferProcessor::CAbstractBufferProcessor;
  CAbstractCryptoContext* Context() const { return context_; }
  // The context is not owned unless it is owned as a component.
  void SetContext(CAbstractCryptoContext* context) { context_ = context; }

 protected:
  [[noreturn]] void RaiseError(const std::string& message) override;

 private:
  CAbstractCryptoContext* context_ = nullptr;
};

class CAbstractEncrypter : public CAbstractCryptoComponent {
  DELPHI_COMPONENT_CLASS(CAbstractEncrypter, CAbstractCryptoComponent)

 public:
  using CAbstractCryptoComponent::CAbstractCryptoComponent;
  std::int64_t GetInputBlockSize() override { return BlockSize; }
  std::int64_t GetOutputBlockSize() override { return Context()->GetEncryptedSize(BlockSize); }
  std::int64_t Process(const void*, std::int64_t, bool, std::int64_t, void*) override { return 0; }
};

class CAbstractDecrypter : public CAbstractCryptoComponent {
  DELPHI_COMPONENT_CLASS(CAbstractDecrypter, CAbstractCryptoComponent)

 public:
  using CAbstractCryptoComponent::CAbstractCryptoComponent;
  std::int64_t GetInputBlockSize() override { return Context()->GetEncryptedSize(BlockSize); }
  std::int64_t GetOutputBlockSize() override { return GetInputBlockSize(); }
  std::int64_t Process(const void*, std::int64_t, bool, std::int64_t, void*) override { return 0; }
};

class CSimpleEncrypter : public CAbstractEncrypter {
  DELPHI_COMPONENT_CLASS(CSimpleEncrypter, CAbstractEncrypter)

 public:
  explicit CSimpleEncrypter(TComponent* owner);
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;
};

class CSimpleDecrypter : public CAbstractDecrypter {
  DELPHI_COMPONENT_CLASS(CSimpleDecrypter, CAbstractDecrypter)

 public:
  explicit CSimpleDecrypter(TComponent* owner);
  // Fewer than 4 bytes: "Invalid buffer size"; another key: "Invalid encrypted password!".
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;
};

}  // namespace fw6
