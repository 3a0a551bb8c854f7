/*
 * Keeps a process-wide application key and implements a key-driven XOR stream cipher. A
 * SimpleCipherKey builds its stream from the key placed into a template. If that text is short,
 * the stream is padded to a minimum length with generator bytes from fixed constants, so equal
 * keys always give equal streams. Encrypt puts the key's hash in front as a check value and XORs
 * the whole block with the stream, wrapping around. Decrypt checks that value first and then
 * undoes the XOR.
 */
#include "fwformats/simple_cipher.h"

#include <algorithm>
#include <cstring>

#include "fwformats/format_error.h"
#include "fwformats/reproducible_random.h"
#include "fwformats/string_hash.h"

namespace fwformats {

using C = SimpleCipherConstants;

namespace {
// Null means no key has been set, and ApplicationKey then returns the built-in default.
std::string*& ConfiguredKey() {
  static std::string* key = nullptr;
  return key;
}
}  // namespace

std::string ApplicationKey() { return ConfiguredKey() ? *ConfiguredKey() : std::string(C::kDefaultApplicationKey); }

void SetApplicationKey(std::string_view key) {
  ResetApplicationKey();
  ConfiguredKey() = new std::string(key);
}

void ResetApplicationKey() {
  delete ConfiguredKey();
  ConfiguredKey() = nullptr;
}

// The key replaces the first "%s" in the template.
std::string CipherKeyText(std::string_view key) {
  const std::string_view t = C::kKeyTemplate;
  const auto at = t.find("%s");
  std::string text;
  text.reserve(t.size() - 2 + key.size());
  text.append(t.substr(0, at)).append(key).append(t.substr(at + 2));
  return text;
}

SimpleCipherKey::SimpleCipherKey(std::string_view key)
    : key_(key), checkValue_(static_cast<std::uint32_t>(StringHashCode(key))) {
  const std::string keyText = CipherKeyText(key);
  stream_.assign(std::max(keyText.size(), C::kMinimumStreamLength), 0);
  std::copy(keyText.begin(), keyText.end(), stream_.begin());
  ReproducibleRandom generator(C::kMultiplier, C::kIncrement, C::kSeed);
  // Each Next call fills two bytes, low byte first. When the padding length is odd, the last call
  // uses only its low byte. For example, with 10 key bytes and a length of 15, i takes the values
  // 10, 12 and 14, and only byte 14 is written by the last call.
  for (std::size_t i = keyText.size(); i < stream_.size(); i += 2) {
    auto value = static_cast<std::uint32_t>(generator.Next(C::kRange));
    stream_[i] = std::uint8_t(value & 0xFF);
    if (i + 1 < stream_.size()) stream_[i + 1] = std::uint8_t((value >> 8) & 0xFF);
  }
}

std::size_t SimpleCipherKey::Encrypt(const std::uint8_t* input, std::size_t n, std::uint8_t* output,
                                     std::size_t capacity) const {
  if (capacity < EncryptedSize(n)) throw FormatError(FormatErrorKind::CipherInvalidBufferSize);
  // memmove handles output overlapping input when encrypting in place. The data is moved before
  // the check value is written, because that write would overwrite the first input bytes.
  if (n) std::memmove(output + C::kCheckValueSize, input, n);
  for (std::size_t i = 0; i < C::kCheckValueSize; ++i) output[i] = std::uint8_t(checkValue_ >> (8 * i));
  const std::size_t total = EncryptedSize(n);
  for (std::size_t i = 0, s = 0; i < total; ++i) {
    output[i] ^= stream_[s];
    if (++s == stream_.size()) s = 0;
  }
  return total;
}

std::size_t SimpleCipherKey::Decrypt(const std::uint8_t* input, std::size_t n, std::uint8_t* output,
                                     std::size_t capacity) const {
  // Fewer than the check value's bytes cannot be a block of this cipher.
  if (n < C::kCheckValueSize || capacity < n - C::kCheckValueSize)
    throw FormatError(FormatErrorKind::CipherInvalidBufferSize);
  std::uint32_t check = 0;
  for (std::size_t i = 0; i < C::kCheckValueSize; ++i) check |= std::uint32_t(input[i] ^ stream_[i]) << (8 * i);
  // A mismatch means the key is wrong or the block is not from this cipher. The output is
  // untouched at this point.
  if (check != checkValue_) throw FormatError(FormatErrorKind::CipherInvalidEncryptedPassword);
  const std::size_t size = n - C::kCheckValueSize;
  if (size) std::memmove(output, input + C::kCheckValueSize, size);
  // The data continues at the stream position that follows the check bytes, matching Encrypt's
  // single pass over the block.
  std::size_t s = C::kCheckValueSize % stream_.size();
  for (std::size_t i = 0; i < size; ++i) {
    output[i] ^= stream_[s];
    if (++s == stream_.size()) s = 0;
  }
  return size;
}

}  // namespace fwformats
