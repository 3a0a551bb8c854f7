/*
 * Tests the crypt module's digests, HMAC, comparison and random bytes against known answers. These
 * cover MD5 and SHA-256 vectors, including a million 'a's, piecewise against one-shot digests,
 * HMAC-SHA256 with an empty key, and byte strings that are equal, differ in content or differ in
 * length.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypt/digest.h"
#include "platform/crypt/random.h"

using namespace cryptography;

TEST(Digest, KnownVectors) {
  struct Case {
    DigestAlgorithm algorithm;
    std::string data;
    const char* hex;
  } cases[] = {
      {DigestAlgorithm::Md5, "", "D41D8CD98F00B204E9800998ECF8427E"},
      {DigestAlgorithm::Md5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
      {DigestAlgorithm::Md5, std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21"},
      {DigestAlgorithm::Sha256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexUpper(ComputeDigest(c.algorithm, c.data)), c.hex) << c.data.size();
}

TEST(Digest, PieceByPieceEqualsWhole) {
  std::string data;
  // i * 7 narrowed to char gives a spread of byte values, zero included.
  for (int i = 0; i < 4096; ++i) data += static_cast<char>(i * 7);
  Digest digest(DigestAlgorithm::Md5);
  // Pieces of 1000 bytes; the last is only 96 bytes, since substr stops at the end of the 4096.
  for (std::size_t at = 0; at < data.size(); at += 1000) digest.Update(std::string_view(data).substr(at, 1000));
  EXPECT_EQ(digest.Final(), ComputeDigest(DigestAlgorithm::Md5, data));
}

TEST(Hmac, Rfc4231Vectors) {
  EXPECT_EQ(HexUpper(Hmac(DigestAlgorithm::Sha256, "Jefe", "what do ya want for nothing?")),
            "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843");
  // An empty key is a key of zero bytes, not a failure.
  EXPECT_EQ(HexUpper(Hmac(DigestAlgorithm::Sha256, "", "")),
            "B613679A0814D9EC772F95D778C35FC5FF1697C493715653C6C712144292C5AD");
}

TEST(ConstantTimeEqual, ComparesLengthAndBytes) {
  EXPECT_TRUE(ConstantTimeEqual({}, {}));
  EXPECT_TRUE(ConstantTimeEqual({1, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(ConstantTimeEqual({1, 2, 3}, {1, 2, 4}));
  EXPECT_FALSE(ConstantTimeEqual({1, 2}, {1, 2, 3}));
}

TEST(RandomBytes, GivesFreshBytes) {
  EXPECT_EQ(RandomBytes(16).size(), 16u);
  // Two 16-byte draws coincide with a chance of one in 2^128, so inequality shows that the bytes
  // change between calls.
  EXPECT_NE(RandomBytes(16), RandomBytes(16));
}
