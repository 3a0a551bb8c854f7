/*
 * Emulates the CryptoAPI calls with libcrypto. Each handle is the address of a heap Provider, Hash
 * or Key object, recorded in one set under a mutex. Lookup accepts a handle only when it is in
 * that set and of the wanted type, so an unknown value fails with an error. A hash just collects
 * its bytes, CryptDeriveKey takes their MD5 as the RC2 key, and the encrypt and decrypt calls
 * carry RC2-CBC on through the key's chain, so a message can span several calls with only the
 * final one padded.
 */
#include "platform/crypt/wincrypt.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/crypt/digest.h"
#include "platform/errors.h"

namespace win {

namespace {

// The legacy and default providers in a library context of their own,
// loaded on first use and freed at exit.
class LegacyContext {
 public:
  // A function-local static is built once, thread-safely, on first call, and destroyed at exit.
  static LegacyContext& Get() {
    static LegacyContext context;
    return context;
  }
  EVP_CIPHER* Rc2() const { return rc2_; }

 private:
  LegacyContext() {
    context_ = OSSL_LIB_CTX_new();
    // On any failure rc2_ stays null, and CryptAcquireContextA turns that into
    // NTE_PROV_DLL_NOT_FOUND.
    if (!context_) return;
    legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    default_ = OSSL_PROVIDER_load(context_, "default");
    if (legacy_ && default_) rc2_ = EVP_CIPHER_fetch(context_, "RC2-CBC", nullptr);
  }
  ~LegacyContext() {
    // Frees in the reverse order of creation: the cipher, then the providers, then the library
    // context.
    EVP_CIPHER_free(rc2_);
    if (default_) OSSL_PROVIDER_unload(default_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(context_);
  }

  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  EVP_CIPHER* rc2_ = nullptr;
};

struct Handle {
  // The virtual destructor makes Handle polymorphic, which the dynamic_cast in Lookup needs.
  virtual ~Handle() = default;
};
struct Provider : Handle {
  std::string container;
};
struct Hash : Handle {
  std::string data;
};
struct Key : Handle {
  // The first 16 bytes of the MD5 digest, i.e. a 128-bit RC2 key.
  unsigned char key[16];
  unsigned char chain[8] = {};  // the CBC state between blocks of one message
};

std::mutex& HandlesMutex() {
  static std::mutex m;
  return m;
}
std::set<const Handle*>& Handles() {
  static std::set<const Handle*> handles;
  return handles;
}

template <class T>
std::uintptr_t Register(T* h) {
  std::lock_guard lock(HandlesMutex());
  Handles().insert(h);
  return reinterpret_cast<std::uintptr_t>(h);
}

// The live object of a handle, or null (the last error set) for anything else.
template <class T>
T* Lookup(std::uintptr_t handle, DWORD error) {
  std::lock_guard lock(HandlesMutex());
  auto* h = reinterpret_cast<const Handle*>(handle);
  // The set is checked before dynamic_cast, so a value never registered is not dereferenced; a
  // live handle of another type gives null from dynamic_cast.
  T* object = Handles().count(h) ? dynamic_cast<T*>(const_cast<Handle*>(h)) : nullptr;
  if (!object) SetLastError(error);
  return object;
}

template <class T>
BOOL Destroy(std::uintptr_t handle, DWORD error) {
  T* object = Lookup<T>(handle, error);
  if (!object) return FALSE;
  {
    std::lock_guard lock(HandlesMutex());
    Handles().erase(object);
  }
  delete object;
  return TRUE;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Two-call convention: *dataLen always gets the size needed; with data null that is all, and a
// shorter buffer fails with ERROR_MORE_DATA. Example: PP_NAME is 46 characters plus the zero, 47
// bytes.
BOOL CopyOut(const void* value, DWORD size, BYTE* data, DWORD* dataLen) {
  if (!dataLen) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD have = *dataLen;
  *dataLen = size;
  if (!data) return TRUE;
  if (have < size) return Fail(ERROR_MORE_DATA);
  std::memcpy(data, value, size);
  return TRUE;
}

// Runs RC2-CBC without padding over whole blocks, continuing the key's chain.
bool Rc2Blocks(Key& key, bool encrypt, BYTE* data, int length) {
  EVP_CIPHER* rc2 = LegacyContext::Get().Rc2();
  // Each call uses a fresh cipher context started with the key's chain as IV, so consecutive calls
  // continue one CBC stream.
  EVP_CIPHER_CTX* ctx = rc2 ? EVP_CIPHER_CTX_new() : nullptr;
  if (!ctx) return false;
  int out = 0, tail = 0;
  const bool ok = EVP_CipherInit_ex2(ctx, rc2, key.key, key.chain, encrypt ? 1 : 0, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_CipherUpdate(ctx, data, &out, data, length) == 1 &&
                  EVP_CipherFinal_ex(ctx, data + out, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD provType, DWORD flags) {
  if (!prov) return Fail(ERROR_INVALID_PARAMETER);
  if (provType != PROV_RSA_FULL) return Fail(NTE_BAD_TYPE);
  if (flags & ~CRYPT_NEWKEYSET) return Fail(NTE_BAD_FLAGS);
  if (provider && std::strcmp(provider, MS_ENHANCED_PROV_A) != 0) return Fail(NTE_KEYSET_NOT_DEF);
  // A context is handed out only when RC2 is available, so later encryption calls do not fail for
  // lack of the cipher.
  if (!LegacyContext::Get().Rc2()) return Fail(NTE_PROV_DLL_NOT_FOUND);
  auto* p = new Provider;
  // A null container is stored as empty text, which PP_CONTAINER then returns as a single zero
  // byte.
  p->container = container ? container : "";
  *prov = Register(p);
  return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD) { return Destroy<Provider>(prov, ERROR_INVALID_HANDLE); }

BOOL CryptGetProvParam(HCRYPTPROV prov, DWORD param, BYTE* data, DWORD* dataLen, DWORD) {
  Provider* p = Lookup<Provider>(prov, ERROR_INVALID_HANDLE);
  if (!p) return FALSE;
  switch (param) {
    case PP_NAME: return CopyOut(MS_ENHANCED_PROV_A, DWORD(std::strlen(MS_ENHANCED_PROV_A) + 1), data, dataLen);
    case PP_CONTAINER: return CopyOut(p->container.c_str(), DWORD(p->container.size() + 1), data, dataLen);
    case PP_VERSION: {
      // 0x0200 is major version 2 in bits 8..15 and minor 0 in bits 0..7.
      const DWORD version = 0x0200;
      return CopyOut(&version, sizeof version, data, dataLen);
    }
    default: return Fail(NTE_BAD_TYPE);
  }
}

BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID alg, HCRYPTKEY, DWORD, HCRYPTHASH* hash) {
  if (!Lookup<Provider>(prov, ERROR_INVALID_HANDLE)) return FALSE;
  if (alg != CALG_MD5) return Fail(NTE_BAD_ALGID);
  if (!hash) return Fail(ERROR_INVALID_PARAMETER);
  *hash = Register(new Hash);
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD dataLen, DWORD) {
  Hash* h = Lookup<Hash>(hash, NTE_BAD_HASH);
  if (!h) return FALSE;
  // A null pointer is accepted only with a length of zero.
  if (dataLen && !data) return Fail(ERROR_INVALID_PARAMETER);
  // The bytes are kept, not hashed; CryptDeriveKey computes the MD5 from everything appended up to
  // then.
  h->data.append(reinterpret_cast<const char*>(data), dataLen);
  return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hash) { return Destroy<Hash>(hash, NTE_BAD_HASH); }

BOOL CryptDeriveKey(HCRYPTPROV prov, ALG_ID alg, HCRYPTHASH baseData, DWORD flags, HCRYPTKEY* key) {
  if (!Lookup<Provider>(prov, ERROR_INVALID_HANDLE)) return FALSE;
  Hash* h = Lookup<Hash>(baseData, NTE_BAD_HASH);
  if (!h) return FALSE;
  if (alg != CALG_RC2) return Fail(NTE_BAD_ALGID);
  // The key length sits in the high word of flags: 0x00800000 gives 128, and 0 means the default;
  // both give a 16-byte key.
  const DWORD bits = flags >> 16;
  if (bits != 0 && bits != 128) return Fail(NTE_BAD_FLAGS);
  if (!key) return Fail(ERROR_INVALID_PARAMETER);
  const auto digest = cryptography::ComputeDigest(cryptography::DigestAlgorithm::Md5, h->data);
  auto* k = new Key;
  std::memcpy(k->key, digest.data(), sizeof k->key);
  *key = Register(k);
  return TRUE;
}

BOOL CryptDestroyKey(HCRYPTKEY key) { return Destroy<Key>(key, NTE_BAD_KEY); }

BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH, BOOL final, DWORD, BYTE* data, DWORD* dataLen, DWORD bufLen) {
  Key* k = Lookup<Key>(key, NTE_BAD_KEY);
  if (!k) return FALSE;
  if (!dataLen) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD length = *dataLen;
  if (!final && length % 8 != 0) return Fail(NTE_BAD_LEN);
  // The final call always adds 1 to 8 bytes of PKCS#5 padding: 10 bytes become 16 (six bytes of
  // value 6), and 16 bytes become 24 (eight bytes of value 8).
  const DWORD needed = final ? (length / 8 + 1) * 8 : length;
  *dataLen = needed;
  if (!data) return TRUE;
  if (bufLen < needed) return Fail(ERROR_MORE_DATA);
  if (final) std::memset(data + length, int(needed - length), needed - length);
  if (!Rc2Blocks(*k, true, data, int(needed))) return Fail(NTE_BAD_KEY);
  // After the final block the chain goes back to a zero IV for the next message; otherwise the
  // last ciphertext block becomes the IV of the next call.
  if (final)
    std::memset(k->chain, 0, sizeof k->chain);
  else if (needed)
    std::memcpy(k->chain, data + needed - 8, 8);
  return TRUE;
}

BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH, BOOL final, DWORD, BYTE* data, DWORD* dataLen) {
  Key* k = Lookup<Key>(key, NTE_BAD_KEY);
  if (!k) return FALSE;
  if (!dataLen || (*dataLen && !data)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD length = *dataLen;
  // Ciphertext comes in whole 8-byte blocks, and a final call needs at least the padding block.
  if (length % 8 != 0 || (final && length == 0)) return Fail(NTE_BAD_DATA);
  unsigned char next[8] = {};
  // The last ciphertext block is saved before decryption overwrites it in place, because it is the
  // IV of the next call.
  if (length) std::memcpy(next, data + length - 8, 8);
  if (!Rc2Blocks(*k, false, data, int(length))) return Fail(NTE_BAD_KEY);
  if (final) {
    // The chain is reset before the padding is checked, so even a failed final block leaves the
    // key ready for a new message.
    std::memset(k->chain, 0, sizeof k->chain);
    const BYTE pad = data[length - 1];
    // The last byte n must be 1 to 8, and the last n bytes must all equal n; for example, five
    // bytes of value 5 cut the length by 5.
    if (pad < 1 || pad > 8) return Fail(NTE_BAD_DATA);
    for (DWORD i = length - pad; i < length; ++i)
      if (data[i] != pad) return Fail(NTE_BAD_DATA);
    *dataLen = length - pad;
  } else {
    std::memcpy(k->chain, next, 8);
  }
  return TRUE;
}

}  // namespace win
