// The framework's own cipher, shared by both framework generations: a 4-byte
// key check value followed by the data, combined byte by byte (exclusive or)
// with a key stream made of the key text and the reproducible generator.
// Texts enciphered by one program must decipher in every other, so the
// constants below never change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwformats {

struct SimpleCipherConstants {
  // The key is embedded at the template's one "%s"; the key text is 20
  // characters longer than the key.
  static constexpr std::string_view kKeyTemplate = "Tovik[%s]Sp4rl0-Qx7#Wz";
  // The default of the application key setting.
  static constexpr std::string_view kDefaultApplicationKey = "kO7#vR2q!Lm9";
  static constexpr std::int32_t kMultiplier = 214013;
  static constexpr std::int32_t kIncrement = 2531011;
  static constexpr std::int32_t kSeed = 0x5EED1CE5;
  static constexpr std::int32_t kRange = 0x7FFFFFFF;
  static constexpr std::size_t kMinimumStreamLength = 1024;
  static constexpr std::size_t kCheckValueSize = 4;
  static constexpr std::size_t kMinimumPasswordLength = 6;
  static constexpr std::string_view kName = "Tovik Simple Cipher";
  static constexpr std::string_view kVersion = "1.1";
};

// The key embedded into the template.
std::string CipherKeyText(std::string_view key);

// The application key both framework generations encipher their texts with:
// a setting the program may change (from its configuration), by default
// kDefaultApplicationKey.
std::string ApplicationKey();
void SetApplicationKey(std::string_view key);
void ResetApplicationKey();

// The key stream and check value of one key.
class SimpleCipherKey {
 public:
  explicit SimpleCipherKey(std::string_view key);

  const std::string& Key() const { return key_; }
  std::uint32_t CheckValue() const { return checkValue_; }
  const std::vector<std::uint8_t>& Stream() const { return stream_; }

  static std::size_t EncryptedSize(std::size_t size) { return size + SimpleCipherConstants::kCheckValueSize; }

  // Enciphers n bytes into output (which may be the input block): check value
  // first, then the data. Returns n + 4; a capacity below that raises
  // CipherInvalidBufferSize.
  std::size_t Encrypt(const std::uint8_t* input, std::size_t n, std::uint8_t* output, std::size_t capacity) const;
  // Deciphers n bytes (n >= 4, else CipherInvalidBufferSize) into output,
  // which may be the input block. A check value of another key raises
  // CipherInvalidEncryptedPassword. Returns n - 4.
  std::size_t Decrypt(const std::uint8_t* input, std::size_t n, std::uint8_t* output, std::size_t capacity) const;

 private:
  std::string key_;
  std::uint32_t checkValue_;
  std::vector<std::uint8_t> stream_;
};

}  // namespace fwformats

namespace fwformats {
static_assert(SimpleCipherConstants::kKeyTemplate.size() == 22);
static_assert(SimpleCipherConstants::kDefaultApplicationKey.size() == 12);
}  // namespace fwformats
