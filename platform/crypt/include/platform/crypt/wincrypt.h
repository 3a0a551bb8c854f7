// The CryptoAPI subset the framework's cipher context calls: a context of
// the enhanced provider, MD5 hashes, an RC2 key derived from a hash (the
// first 16 bytes of the digest, no salt, 128 effective key bits) and RC2 in
// CBC mode with a zero IV and PKCS#5 padding. RC2 comes from OpenSSL's
// legacy provider, loaded with the default one into a private library
// context that is freed at exit, so the process's default context is never
// touched. Failures return FALSE with the NTE_* code as the last error.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace win {

using HCRYPTPROV = std::uintptr_t;
using HCRYPTHASH = std::uintptr_t;
using HCRYPTKEY = std::uintptr_t;
using ALG_ID = std::uint32_t;

inline constexpr const char* MS_ENHANCED_PROV_A = "Microsoft Enhanced Cryptographic Provider v1.0";
inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_NEWKEYSET = 0x8;
inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_RC2 = 0x6602;
inline constexpr DWORD PP_NAME = 4;
inline constexpr DWORD PP_CONTAINER = 6;
inline constexpr DWORD PP_VERSION = 5;

// The CryptoAPI's error codes (HRESULTs stored as the last error).
inline constexpr DWORD NTE_BAD_HASH = 0x80090002;
inline constexpr DWORD NTE_BAD_KEY = 0x80090003;
inline constexpr DWORD NTE_BAD_LEN = 0x80090004;
inline constexpr DWORD NTE_BAD_DATA = 0x80090005;
inline constexpr DWORD NTE_BAD_ALGID = 0x80090008;
inline constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
inline constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019;
inline constexpr DWORD NTE_PROV_DLL_NOT_FOUND = 0x8009001E;

// Provider null or the enhanced provider; any container name. NTE_PROV_DLL_NOT_FOUND
// when the legacy provider cannot be loaded (ErrorTextOfProvider says why).
BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD provType, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);
// PP_NAME and PP_CONTAINER as zero-ended texts, PP_VERSION as a DWORD
// (major in bits 8..15, minor in 0..7); two-call convention for the size.
BOOL CryptGetProvParam(HCRYPTPROV prov, DWORD param, BYTE* data, DWORD* dataLen, DWORD flags);
BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID alg, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD dataLen, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);
// CALG_RC2 from an MD5 hash; the key length in the flags' high word must be 0 or 128.
BOOL CryptDeriveKey(HCRYPTPROV prov, ALG_ID alg, HCRYPTHASH baseData, DWORD flags, HCRYPTKEY* key);
BOOL CryptDestroyKey(HCRYPTKEY key);
// In place. Before the final block the length must be a multiple of 8. With
// data null *dataLen becomes the size needed; a buffer too small gives
// ERROR_MORE_DATA and the size needed.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen, DWORD bufLen);
// NTE_BAD_DATA for a final block with bad padding or a length not a multiple of 8.
BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen);

}  // namespace win
