/*
 * Wraps libcrypto's EVP digests and HMAC for the crypt module. Digest keeps its EVP_MD_CTX in a
 * State struct, so the header needs no OpenSSL types. The constructor starts the digest, Update
 * feeds it and Final ends it, and ComputeDigest runs those three steps once. Every libcrypto
 * failure becomes a CryptError through FailWithOpenSslError.
 */
#include "platform/crypt/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/crypt/crypt_error.h"

namespace cryptography {
namespace {

const EVP_MD* MessageDigest(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Md5: return EVP_md5();
    case DigestAlgorithm::Sha256: return EVP_sha256();
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  throw CryptError("Unknown digest algorithm");
}

}  // namespace

struct Digest::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

Digest::Digest(DigestAlgorithm algorithm) : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // If this throws, state_ is already built and gets destroyed, and its destructor frees the
  // context.
  if (!state_->context || EVP_DigestInit_ex(state_->context, MessageDigest(algorithm), nullptr) != 1)
    FailWithOpenSslError("Cannot start digest");
}

Digest::~Digest() = default;

void Digest::Update(const void* data, std::size_t size) {
  // Empty updates skip libcrypto, so data may be null when size is 0.
  if (size > 0 && EVP_DigestUpdate(state_->context, data, size) != 1) FailWithOpenSslError("Cannot update digest");
}

Bytes Digest::Final() {
  // EVP_MAX_MD_SIZE is room for any digest; the vector is then shrunk to the real length, 16 bytes
  // for MD5 or 32 for SHA-256.
  Bytes result(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, result.data(), &length) != 1) FailWithOpenSslError("Cannot finish digest");
  result.resize(length);
  return result;
}

Bytes ComputeDigest(DigestAlgorithm algorithm, const void* data, std::size_t size) {
  Digest digest(algorithm);
  digest.Update(data, size);
  return digest.Final();
}

Bytes Hmac(DigestAlgorithm algorithm, std::string_view key, std::string_view data) {
  Bytes result(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  // HMAC() takes a null key for an empty one only as "no key": give it a valid address.
  static const unsigned char kEmpty = 0;
  const void* keyData = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
  if (!HMAC(MessageDigest(algorithm), keyData, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), result.data(), &length))
    FailWithOpenSslError("Cannot compute HMAC");
  result.resize(length);
  return result;
}

bool ConstantTimeEqual(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  // CRYPTO_memcmp only ever gets non-empty buffers; two empty strings are equal without a call.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace cryptography
