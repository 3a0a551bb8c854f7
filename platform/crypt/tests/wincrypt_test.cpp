// The CryptoAPI subset against the openssl command: RC2-CBC with the first
// 16 bytes of the key text's MD5, a zero IV and PKCS#5 padding.
#include "platform/crypt/wincrypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crypt/digest.h"
#include "platform/errors.h"

using namespace win;

namespace {

class WinCryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CryptAcquireContextA(&prov_, nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, 0));
    key_ = KeyOf("the key text");
    // A folder of its own: tests of this suite run side by side.
    std::string pattern = (std::filesystem::temp_directory_path() / "wincrypt_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (key_) CryptDestroyKey(key_);
    CryptReleaseContext(prov_, 0);
    std::filesystem::remove_all(dir_);
  }
  HCRYPTKEY KeyOf(const std::string& text) {
    HCRYPTHASH hash = 0;
    HCRYPTKEY key = 0;
    EXPECT_TRUE(CryptCreateHash(prov_, CALG_MD5, 0, 0, &hash));
    EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(text.data()), DWORD(text.size()), 0));
    EXPECT_TRUE(CryptDeriveKey(prov_, CALG_RC2, hash, 128u << 16, &key));
    EXPECT_TRUE(CryptDestroyHash(hash));
    return key;
  }
  // openssl enc with the same key, zero IV; "-d" to decipher.
  std::string OpenSsl(const std::string& input, const char* mode) {
    const auto in = dir_ / "in", out = dir_ / "out";
    std::ofstream(in, std::ios::binary) << input;
    const auto md5 = cryptography::ComputeDigest(cryptography::DigestAlgorithm::Md5, "the key text");
    const std::string command = "openssl enc -rc2-cbc " + std::string(mode) + " -provider legacy -provider default -K " +
                                cryptography::HexUpper(md5) + " -iv 0000000000000000 -in " + in.string() + " -out " +
                                out.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  HCRYPTPROV prov_ = 0;
  HCRYPTKEY key_ = 0;
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(WinCryptTest, MatchesOpenSslBothWays) {
  const std::string plain = "Seventeen bytes!!";
  std::vector<BYTE> data(plain.begin(), plain.end());
  DWORD length = DWORD(data.size());
  ASSERT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, nullptr, &length, 0));
  EXPECT_EQ(length, 24u);
  data.resize(length);
  length = DWORD(plain.size());
  ASSERT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, data.data(), &length, DWORD(data.size())));
  const std::string ours(data.begin(), data.end());
  EXPECT_EQ(ours, OpenSsl(plain, "-e"));

  const std::string theirs = OpenSsl("made by openssl", "-e");
  std::vector<BYTE> back(theirs.begin(), theirs.end());
  length = DWORD(back.size());
  ASSERT_TRUE(CryptDecrypt(key_, 0, TRUE, 0, back.data(), &length));
  EXPECT_EQ(std::string(back.begin(), back.begin() + length), "made by openssl");
}

TEST_F(WinCryptTest, BlocksChainAndBadInputIsRefused) {
  // Two calls (a whole block, then the final one) give the one-call bytes.
  std::vector<BYTE> one(24, 'x'), two(24, 'x');
  DWORD length = 16;
  ASSERT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, one.data(), &length, 24));
  length = 8;
  ASSERT_TRUE(CryptEncrypt(key_, 0, FALSE, 0, two.data(), &length, 24));
  length = 8;
  ASSERT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, two.data() + 8, &length, 16));
  EXPECT_EQ(one, two);

  length = 5;
  EXPECT_FALSE(CryptEncrypt(key_, 0, FALSE, 0, one.data(), &length, 24));
  EXPECT_EQ(GetLastError(), NTE_BAD_LEN);
  length = 5;
  EXPECT_FALSE(CryptEncrypt(key_, 0, TRUE, 0, one.data(), &length, 7));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(length, 8u);

  // This block deciphered with the other key ends in bad padding; a torn length is bad data.
  HCRYPTKEY other = KeyOf("a different key");
  std::vector<BYTE> cipher(16, 0);
  length = 3;
  ASSERT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, cipher.data(), &length, 16));
  length = 8;
  EXPECT_FALSE(CryptDecrypt(other, 0, TRUE, 0, cipher.data(), &length));
  EXPECT_EQ(GetLastError(), NTE_BAD_DATA);
  length = 7;
  EXPECT_FALSE(CryptDecrypt(key_, 0, TRUE, 0, cipher.data(), &length));
  EXPECT_EQ(GetLastError(), NTE_BAD_DATA);
  CryptDestroyKey(other);

  EXPECT_FALSE(CryptDestroyKey(12345));
  HCRYPTPROV none = 0;
  EXPECT_FALSE(CryptAcquireContextA(&none, nullptr, "Some Other Provider", PROV_RSA_FULL, 0));
}
