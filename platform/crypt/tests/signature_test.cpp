// Ed25519 checks against keys and signatures made by the openssl command.
#include "platform/crypt/signature.h"

#include <gtest/gtest.h>

#include "platform/crypt/crypt_error.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

// Makes real Ed25519 keys and signatures with the openssl command under the fixture's root, so
// these tests need that program.
class SignatureTest : public testing_support::MachineRootTest {
 protected:
  // A new key pair; returns the public key as base64 DER.
  std::string NewKey(const std::string& name) {
    // Each key name gets three files: the private key, its public key as DER, and that DER as
    // base64.
    const std::string key = root / (name + ".key"), der = root / (name + ".der"), b64 = root / (name + ".b64");
    EXPECT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key}), 0);
    EXPECT_EQ(RunProgram({"openssl", "pkey", "-in", key, "-pubout", "-outform", "DER", "-out", der}), 0);
    // -A writes the base64 on one line, without line breaks.
    EXPECT_EQ(RunProgram({"openssl", "base64", "-A", "-in", der, "-out", b64}), 0);
    return ReadFile(b64);
  }
  cryptography::Bytes Sign(const std::string& name, const std::string& message) {
    const std::string in = WriteFile(root / "message", message), sig = root / "message.sig";
    // -rawin signs the message bytes themselves, as Ed25519 requires, rather than a digest of
    // them; the message file is rewritten on each call.
    EXPECT_EQ(RunProgram({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", root / (name + ".key"), "-in", in, "-out", sig}), 0);
    const std::string bytes = ReadFile(sig);
    return cryptography::Bytes(bytes.begin(), bytes.end());
  }
};

TEST_F(SignatureTest, VerifiesOnlyTheSignedBytesByTheRightKey) {
  const std::string key = NewKey("release"), other = NewKey("other");
  const std::string manifest = "[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\n";
  const auto signature = Sign("release", manifest);
  // An Ed25519 signature is always 64 bytes.
  ASSERT_EQ(signature.size(), 64u);
  EXPECT_TRUE(cryptography::VerifyEd25519(key, signature, manifest));
  EXPECT_FALSE(cryptography::VerifyEd25519(other, signature, manifest));
  // One added trailing blank is enough to make the message no longer match.
  EXPECT_FALSE(cryptography::VerifyEd25519(key, signature, manifest + " "));
  auto flipped = signature;
  // Flipping a single bit of the signature must make it fail.
  flipped[10] ^= 1;
  EXPECT_FALSE(cryptography::VerifyEd25519(key, flipped, manifest));
  // An empty signature is simply not valid: false, not an exception.
  EXPECT_FALSE(cryptography::VerifyEd25519(key, {}, manifest));
  // Each text fails either as base64 or as an Ed25519 key in DER form, and must throw rather than
  // return false.
  for (const char* bad : {"", "not base64!", "AAAA", "MCowBQYDK2VwAyEA"})
    EXPECT_THROW(cryptography::VerifyEd25519(bad, signature, manifest), cryptography::CryptError) << bad;
}

TEST(Base64, DecodesWithPaddingAndRefusesJunk) {
  EXPECT_EQ(cryptography::DecodeBase64("aGk="), (cryptography::Bytes{'h', 'i'}));
  // Blanks and line breaks are dropped first, so this reads as "aGkhYQ==": eight characters, six
  // bytes less two for padding.
  EXPECT_EQ(cryptography::DecodeBase64("aGk h\nYQ=="), (cryptography::Bytes{'h', 'i', '!', 'a'}));
  EXPECT_EQ(cryptography::DecodeBase64(""), cryptography::Bytes{});
  // "aGk" is not a whole four-character group; "a*k=" holds a character outside the alphabet.
  EXPECT_THROW(cryptography::DecodeBase64("aGk"), cryptography::CryptError);
  EXPECT_THROW(cryptography::DecodeBase64("a*k="), cryptography::CryptError);
}

}  // namespace
