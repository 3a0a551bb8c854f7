/*
 * Tests the cipher component's text and buffer round trips, the crypto context's password rules,
 * the process-wide application key setting and the fixed random generator and key stream. Crypt
 * builds a fresh component for each call, so a key set in one call never carries into the next.
 * The application-key test changes global state and restores it with Reset at its end; if it stops
 * before that line, the changed key would stay for the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fwformats/reproducible_random.h"
#include "fwformats/simple_cipher.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/exceptions.h"

namespace fw7 {
namespace {

// Runs one in-place encrypt or decrypt on a copy of text with a component that has no owner;
// TOwned frees the component when the function returns.
std::string Crypt(const std::string& text, const std::string& key, bool encrypt) {
  TOwned<CSimpleCryptoComponent> c(New<CSimpleCryptoComponent>(nullptr));
  c->Key = key;
  std::string t = text;
  encrypt ? c->EncryptText(t) : c->DecryptText(t);
  return t;
}

TEST(Cipher, TextRoundTripsAndSizesFollowTheFormat) {
  const std::string key = CApplicationKey::Get();
  for (const std::string& text : std::vector<std::string>{"a", "name=value\r\nother=1\r\n", std::string(300, 'z')}) {
    const std::string enciphered = Crypt(text, key, true);
    EXPECT_EQ(Crypt(enciphered, key, false), text);
    std::string flat;
    // Line breaks are dropped before counting, so the size check holds even if the enciphered text
    // is wrapped over several lines.
    for (char c : enciphered)
      if (c != '\r' && c != '\n') flat += c;
    // n text bytes plus four check bytes, Base64 with padding, give 4*ceil((n+4)/3) = 4*((n+6)/3)
    // characters: "a" gives 4*(7/3) = 8, and 300 bytes give 4*(306/3) = 408.
    EXPECT_EQ(flat.size(), 4 * ((text.size() + 6) / 3));
  }
  // Empty text stays empty rather than growing to a bare check value.
  EXPECT_EQ(Crypt("", key, true), "");
}

TEST(Cipher, WrongKeyIsRefusedAndLeavesTheText) {
  const std::string enciphered = Crypt("secret", "first-key", true);
  TOwned<CSimpleCryptoComponent> c(New<CSimpleCryptoComponent>(nullptr));
  c->Key = "other-key";
  std::string t = enciphered;
  try {
    c->DecryptText(t);
    FAIL();
  } catch (const CCryptoException& e) {
    EXPECT_EQ(e.Message(), "Invalid encrypted password.");
  }
  // A refused decryption must leave the caller's text exactly as it was passed in.
  EXPECT_EQ(t, enciphered);
}

TEST(Cipher, SameKeySameFirstFourBytes) {
  const std::string a = Crypt("first text", "abcdef", true);
  const std::string b = Crypt("second", "abcdef", true);
  // 4 bytes are 5 and a third Base64 characters: the first 5 agree.
  EXPECT_EQ(a.substr(0, 5), b.substr(0, 5));
}

TEST(Cipher, PasswordLength) {
  TOwned<CSimpleCryptoContext> ctx(New<CSimpleCryptoContext>(nullptr));
  EXPECT_EQ(ctx->GetKey(), CApplicationKey::Get());
  // The key text is always twenty characters longer than the key itself.
  EXPECT_EQ(ctx->GetKeyText().size(), ctx->GetKey().size() + 20);
  EXPECT_EQ(ctx->GetVersion(), "1.1");
  try {
    ctx->SetPassword("12345");
    FAIL();
  } catch (const CCryptoException& e) {
    EXPECT_EQ(e.Message(), "Password must be at least 6 characters.");
  }
  // An empty password is allowed even though one to five characters are refused; it clears the key
  // and gives a check value of zero.
  EXPECT_NO_THROW(ctx->SetPassword(""));
  EXPECT_EQ(ctx->GetKey(), "");
  EXPECT_EQ(ctx->KeyCheckValue(), 0u);
}

TEST(Cipher, BuffersInPlaceAndTheirLimits) {
  TOwned<CSimpleCryptoComponent> c(New<CSimpleCryptoComponent>(nullptr));
  char block[16] = "hello";
  std::size_t size = 5;
  // Enciphering adds four bytes, so five bytes need a capacity of nine; eight is too small and the
  // call throws.
  EXPECT_THROW(c->EncryptBuffer(block, size, 8), CCryptoException);
  c->EncryptBuffer(block, size, sizeof block);
  // Size grows from 5 to 9 in place, and decrypting brings it back to 5.
  EXPECT_EQ(size, 9u);
  c->DecryptBuffer(block, size, sizeof block);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::string(block, 5), "hello");
  // Fewer bytes than the check value are no enciphered block.
  std::size_t three = 3;
  try {
    c->DecryptBuffer(block, three, sizeof block);
    FAIL();
  } catch (const CCryptoException& e) {
    EXPECT_EQ(e.Message(), "Invalid buffer size.");
  }
}

TEST(Cipher, ApplicationKeyIsASettingWithTheFixedDefault) {
  EXPECT_EQ(CApplicationKey::Get(), std::string(fwformats::SimpleCipherConstants::kDefaultApplicationKey));
  CApplicationKey::Set("configured-key");
  // A component made after Set takes the configured key as its Key.
  TOwned<CSimpleCryptoComponent> c(New<CSimpleCryptoComponent>(nullptr));
  EXPECT_EQ(c->Key, "configured-key");
  CApplicationKey::Reset();
  EXPECT_EQ(CApplicationKey::Get(), std::string(fwformats::SimpleCipherConstants::kDefaultApplicationKey));
}

// The stream and generator must never change: texts enciphered by one
// program are read by another. These values pin them.
TEST(Cipher, KeyStreamAndGeneratorArePinned) {
  fwformats::ReproducibleRandom r(7);
  const std::int32_t first = r.Next(1000);
  fwformats::ReproducibleRandom again(7);
  // The same seed gives the same first value.
  EXPECT_EQ(again.Next(1000), first);
  // Signed arithmetic as the original: a negative state gives a negative remainder.
  fwformats::ReproducibleRandom negative(1, 0, -7);
  EXPECT_EQ(negative.Next(5), -2);
  fwformats::ReproducibleRandom wraps(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
  // (2^31-1)^2 + (2^31-1) wraps to -2^31, whose remainder is -1.
  EXPECT_EQ(wraps.Next(0x7FFFFFFF), -1);
  fwformats::SimpleCipherKey key("abcdef");
  // The key stream is 1024 bytes long; the literal pins its first 26 bytes.
  EXPECT_EQ(key.Stream().size(), 1024u);
  EXPECT_EQ(std::string(key.Stream().begin(), key.Stream().begin() + 26), "Tovik[abcdef]Sp4rl0-Qx7#Wz");
  std::uint32_t sum = 0;
  // Folds every stream byte into an unsigned hash, multiplying by 31 with wraparound, so a change
  // to any byte alters the sum.
  for (auto b : key.Stream()) sum = sum * 31 + b;
  EXPECT_EQ(sum, 806622596u);
}

}  // namespace
}  // namespace fw7
