/*
 * Checks Ed25519 signatures with libcrypto. The key text is base64-decoded, parsed as a DER
 * SubjectPublicKeyInfo and must turn out to be an Ed25519 key. EVP_DigestVerify then checks the
 * signature over the whole message in one pass. The deleters free the libcrypto objects when the
 * unique_ptrs leave scope, also when an exception is thrown.
 */
#include "platform/crypt/signature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cctype>
#include <memory>
#include <string>

#include "platform/crypt/crypt_error.h"

namespace cryptography {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

Bytes DecodeBase64(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  // EVP_DecodeBlock takes only whole four-character groups, so any other length is refused here;
  // for example, "aGk" (3 characters) throws.
  if (clean.size() % 4 != 0) throw CryptError("Not base64 text");
  // Three bytes per group is the most the text can decode to.
  Bytes bytes(clean.size() / 4 * 3);
  const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
  if (length < 0) throw CryptError("Not base64 text");
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  // Example: "aGk=" decodes to 3 bytes, and with one '=' it shrinks to the 2 bytes 'h', 'i'.
  bytes.resize(std::size_t(length) - padding);
  return bytes;
}

bool VerifyEd25519(std::string_view publicKeyBase64, const Bytes& signature, std::string_view message) {
  const Bytes der = DecodeBase64(publicKeyBase64);
  const unsigned char* p = der.data();
  std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PUBKEY(nullptr, &p, long(der.size())));
  // p must have moved to the end of the DER, so bytes left over after the key are refused along
  // with a wrong key type.
  if (!key || p != der.data() + der.size() || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
    throw CryptError("Not an Ed25519 public key");
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    FailWithOpenSslError("Cannot start verification");
  // Ed25519 takes no separate digest, hence the null digest above and this one-shot call. Any
  // result other than 1, an error included, reads as "not valid".
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace cryptography
