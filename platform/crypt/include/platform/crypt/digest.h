// Message digests and HMAC over them. A new digest is one more enumerator and
// one more line in the algorithm table.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/crypt/bytes.h"

namespace cryptography {

enum class DigestAlgorithm { Md5, Sha256 };

// A digest computed piece by piece.
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void Update(const void* data, std::size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // The digest of everything given so far; the object cannot be updated after.
  Bytes Final();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Bytes ComputeDigest(DigestAlgorithm algorithm, const void* data, std::size_t size);
inline Bytes ComputeDigest(DigestAlgorithm algorithm, std::string_view text) {
  return ComputeDigest(algorithm, text.data(), text.size());
}

Bytes Hmac(DigestAlgorithm algorithm, std::string_view key, std::string_view data);

// Compares two byte strings in a time that does not depend on where they differ.
bool ConstantTimeEqual(const Bytes& a, const Bytes& b);

}  // namespace cryptography
