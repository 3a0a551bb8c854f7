// The framework's cipher as key contexts, encrypting and decrypting buffer
// processors and the crypto component that enciphers a block in place or a
// text into Base64 text and back. The byte format is fwformats/simple_cipher.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fwformats/simple_cipher.h"
#include "framework7/rtl/buffer_processor.h"
#include "framework7/rtl/classes.h"

namespace fw7 {

// The application text key is a setting: the program may set it (from its
// configuration); its default is the framework's fixed key.
class CApplicationKey {
 public:
  static std::string Get();
  static void Set(const std::string& key);
  static void Reset();
};

class CAbstractCryptoContext : public CComponent {
  FW7_CLASS(CAbstractCryptoContext, CComponent)

 public:
  explicit CAbstractCryptoContext(TComponent* owner) : CComponent(owner) {}
  virtual std::string GetName() const = 0;
  virtual std::string GetVersion() const = 0;
  virtual std::string GetKey() const = 0;
  // The key embedded into the cipher's key template.
  virtual std::string GetKeyText() const;
  virtual void SetKey(const std::string& key) = 0;
  virtual std::size_t GetEncryptedSize(std::size_t size) const = 0;
  // Nothing for the current key; a non-empty key shorter than 6 characters
  // raises CCryptoException.
  void SetPassword(const std::string& key);
};

class CSimpleCryptoContext : public CAbstractCryptoContext {
  FW7_COMPONENT_CLASS(CSimpleCryptoContext, CAbstractCryptoContext)

 public:
  // Starts with the application text key.
  explicit CSimpleCryptoContext(TComponent* owner);

  std::string GetName() const override;
  std::string GetVersion() const override;
  std::string GetKey() const override { return cipher_->Key(); }
  void SetKey(const std::string& key) override;
  std::size_t GetEncryptedSize(std::size_t size) const override { return size + 4; }
  std::uint32_t KeyCheckValue() const { return cipher_->CheckValue(); }
  const fwformats::SimpleCipherKey& Cipher() const { return *cipher_; }

 private:
  std::unique_ptr<fwformats::SimpleCipherKey> cipher_;
};

// Processing errors are CCryptoException.
class CAbstractCryptoProcessor : public CAbstractBufferProcessor {
  FW7_CLASS(CAbstractCryptoProcessor, CAbstractBufferProcessor)

 public:
  explicit CAbstractCryptoProcessor(TComponent* owner) : CAbstractBufferProcessor(owner) {}
  virtual CAbstractCryptoContext& GetContext() = 0;

 protected:
  [[noreturn]] void RaiseError(const std::string& message) override;
};

class CAbstractEncrypter : public CAbstractCryptoProcessor {
  FW7_CLASS(CAbstractEncrypter, CAbstractCryptoProcessor)

 public:
  using CAbstractCryptoProcessor::CAbstractCryptoProcessor;
  std::int64_t GetInputBlockSize() override { return BlockSize; }
  std::int64_t GetOutputBlockSize() override { return std::int64_t(GetContext().GetEncryptedSize(std::size_t(BlockSize))); }
};

class CAbstractDecrypter : public CAbstractCryptoProcessor {
  FW7_CLASS(CAbstractDecrypter, CAbstractCryptoProcessor)

 public:
  using CAbstractCryptoProcessor::CAbstractCryptoProcessor;
  std::int64_t GetInputBlockSize() override { return std::int64_t(GetContext().GetEncryptedSize(std::size_t(BlockSize))); }
  std::int64_t GetOutputBlockSize() override { return GetInputBlockSize(); }
};

class CSimpleEncrypter : public CAbstractEncrypter {
  FW7_COMPONENT_CLASS(CSimpleEncrypter, CAbstractEncrypter)

 public:
  explicit CSimpleEncrypter(TComponent* owner);
  CAbstractCryptoContext& GetContext() override { return *context_; }
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;

 private:
  CSimpleCryptoContext* context_;  // owned as a component
};

class CSimpleDecrypter : public CAbstractDecrypter {
  FW7_COMPONENT_CLASS(CSimpleDecrypter, CAbstractDecrypter)

 public:
  explicit CSimpleDecrypter(TComponent* owner);
  CAbstractCryptoContext& GetContext() override { return *context_; }
  std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                       void* output) override;

 private:
  CSimpleCryptoContext* context_;  // owned as a component
};

class CCryptoComponent : public CComponent {
  FW7_CLASS(CCryptoComponent, CComponent)

 public:
  // Key starts as the application text key.
  explicit CCryptoComponent(TComponent* owner);

  std::string Key;

  virtual CAbstractEncrypter* CreateEncrypter() = 0;
  virtual CAbstractDecrypter* CreateDecrypter() = 0;

  std::size_t GetEncryptedSize(std::size_t size);
  // In place; "Output buffer too small." when capacity is below the
  // enciphered size. size becomes the bytes produced.
  void EncryptBuffer(void* buffer, std::size_t& size, std::size_t capacity);
  void DecryptBuffer(void* buffer, std::size_t& size, std::size_t capacity);
  // Text into Base64 lines of its enciphered form and back; an empty text
  // stays empty; a failed decryption leaves the text unchanged.
  void EncryptText(std::string& text);
  void DecryptText(std::string& text);

 private:
  void RunProcessor(CAbstractCryptoProcessor* processor, void* buffer, std::size_t& size, std::size_t capacity);
};

class CSimpleCryptoComponent : public CCryptoComponent {
  FW7_COMPONENT_CLASS(CSimpleCryptoComponent, CCryptoComponent)

 public:
  explicit CSimpleCryptoComponent(TComponent* owner) : CCryptoComponent(owner) {}
  CAbstractEncrypter* CreateEncrypter() override;
  CAbstractDecrypter* CreateDecrypter() override;
};

}  // namespace fw7
