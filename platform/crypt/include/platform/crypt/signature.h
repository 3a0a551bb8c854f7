// Ed25519 signatures: checking a detached signature against a public key
// given as base64 text of its DER SubjectPublicKeyInfo (what
// "openssl pkey -pubout -outform DER | base64" prints).
#pragma once
#include <string_view>

#include "platform/crypt/bytes.h"

namespace cryptography {

// True when `signature` is a valid Ed25519 signature of `message` by the
// key. CryptError when the key is not an Ed25519 public key in that form.
bool VerifyEd25519(std::string_view publicKeyBase64, const Bytes& signature, std::string_view message);

// Standard base64 (blanks and line breaks ignored); CryptError when not base64.
Bytes DecodeBase64(std::string_view text);

}  // namespace cryptography
