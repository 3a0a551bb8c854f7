/*
 * Tests CRC-8, the base64 coders and the Windows version check. Tests the simple cipher against
 * the shared format library, and the block cipher on whole buffers and through streaming hooks.
 * Also covers loading encrypted text files, the default crypto context's reported facts, and
 * CBuffer copying and serialization. The fixture initialises cryptography after the framework's
 * own setup. MessageOf turns a thrown framework exception into its message for exact comparison.
 */
#include "framework6/rtl/cryptography.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "fw6_test_support.h"
#include "fwformats/base64.h"
#include "fwformats/encrypted_file.h"
#include "fwformats/simple_cipher.h"
#include "framework6/rtl/base64_coding.h"
#include "framework6/rtl/buffer.h"
#include "framework6/rtl/crc.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/win_crypto.h"
#include "framework6/rtl/win_vista.h"
#include "testing/registry_values.h"

using namespace fw6;

namespace {

// Only framework Exceptions are caught here; any other exception passes through to the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// A framework file: the 62-byte header with the signature, the length, the text.
void WriteEncryptedFile(const std::string& fileName, const std::string& signature, const std::string& payload) {
  fwformats::FileHeaderRecord header;
  // Only the four signature bytes are set; the rest of the header stays as constructed.
  std::memcpy(header.signature.data(), signature.data(), 4);
  const std::string file = fwformats::BuildEncryptedFile(header, payload);
  std::ofstream(fileName, std::ios::binary) << file;
}

}  // namespace

class CryptoTest : public fw6_testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InitCrypto();
  }
};

TEST_F(CryptoTest, CrcBase64AndTheWindowsVersion) {
  // 123456789 is the usual CRC check input, and null data or a zero length gives 0.
  EXPECT_EQ(CRC8Text("123456789"), 0xF4);
  EXPECT_EQ(CRC8(nullptr, 5), 0);
  EXPECT_EQ(CRC8("x", 0), 0);

  std::string text;
  CBase64Encoder::Encode("abc", 3, text);
  // The encoder ends its output with CRLF.
  EXPECT_EQ(text, "YWJj\r\n");
  TOwned<CBase64Encoder> encoder(New<CBase64Encoder>(nullptr));
  EXPECT_THROW(encoder->Execute(), EAssertionFailed);  // no input block
  TOwned<CBase64Decoder> decoder(New<CBase64Decoder>(nullptr));
  decoder->Lines()->SetText("YWI=\r\n");
  decoder->Execute();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoder->Output()), std::size_t(decoder->OutputSize())), "ab");
  decoder->Lines()->SetText("YW*=");
  // An asterisk is outside the base64 alphabet, so decoding must fail.
  EXPECT_THROW(decoder->Execute(), CConvertException);

  EXPECT_TRUE(IsWindowsVistaOrLater());
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                     "CurrentVersion", "5.1");
  // Overwriting CurrentVersion with 5.1 flips the answer, so the check follows that registry
  // value.
  EXPECT_FALSE(IsWindowsVistaOrLater());
}

TEST_F(CryptoTest, SimpleCipherMatchesTheSharedFormatBothWays) {
  // What framework-7 writes for the same key and text (it enciphers through
  // the same shared routine).
  const std::string plain = "Branding text";
  const fwformats::SimpleCipherKey key(fwformats::ApplicationKey());
  // The enciphered block is four bytes longer than the text, so 13 bytes of text need 17.
  std::vector<std::uint8_t> block(plain.size() + 4);
  key.Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), block.data(), block.size());
  const std::string theirs = fwformats::Base64Encode(block.data(), block.size());

  std::string ours = plain;
  // An empty password in the simple form gives the same output as enciphering with the application
  // key.
  CCryptography::EncryptText(ours, "", true);
  EXPECT_EQ(ours, theirs);
  std::string back = theirs;
  CCryptography::DecryptText(back, "", true);
  EXPECT_EQ(back, plain);

  std::string wrong = theirs;
  EXPECT_EQ(MessageOf([&] { CCryptography::DecryptText(wrong, "another key", true); }), "Invalid encrypted password!");
  // A failed decryption leaves the string as it was.
  EXPECT_EQ(wrong, theirs);
  std::string tiny = "YWI=";  // two bytes: no room for the check value
  EXPECT_EQ(MessageOf([&] { CCryptography::DecryptText(tiny, "", true); }), "Invalid buffer size");

  TOwned<CSimpleCryptoContext> context(New<CSimpleCryptoContext>(nullptr));
  EXPECT_EQ(MessageOf([&] { context->SetPassword(""); }), "Password must be at least 6 characters.");
  std::vector<std::uint8_t> small(8);
  std::int64_t size = 8;
  // Eight bytes of data need twelve with the four extra bytes, which is more than the 8-byte
  // buffer allows.
  EXPECT_EQ(MessageOf([&] { CCryptography::Encrypt(small.data(), size, true, "", 8); }), "Output buffer too small");
}

TEST_F(CryptoTest, Rc2RoundTripsWholeAndInBlocks) {
  std::string text = "The quick brown fox";
  CCryptography::EncryptText(text, "", false);
  std::vector<std::uint8_t> decoded;
  fwformats::Base64Decode(text, decoded);
  EXPECT_EQ(decoded.size(), 24u);  // 19 bytes padded to whole 8-byte blocks
  CCryptography::DecryptText(text, "", false);
  EXPECT_EQ(text, "The quick brown fox");

  std::string other = "secret";
  CCryptography::EncryptText(other, "key number one", false);
  EXPECT_THROW(CCryptography::DecryptText(other, "key number two", false), CCryptoException);

  // Streaming through the processor's hooks gives the bytes of one whole block.
  std::string data(3000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  std::vector<std::uint8_t> whole(data.begin(), data.end());
  // Room for padding: 3000 bytes round up to 376 blocks of 8, which is 3008 bytes, and size comes
  // back as 3008.
  whole.resize(3008);
  std::int64_t size = 3000;
  CCryptography::Encrypt(whole.data(), size, false, "", 3008);
  ASSERT_EQ(size, 3008);

  TOwned<CEncrypter> encrypter(New<CEncrypter>(nullptr));
  std::size_t at = 0;
  std::string streamed;
  // Hands out the data in whatever count the processor asks for, and reports end of input once all
  // 3000 bytes are served.
  encrypter->OnRead = [&](CAbstractBufferProcessor*, void* buffer, std::int64_t count, bool& eof) -> std::int64_t {
    const std::size_t n = std::min<std::size_t>(std::size_t(count), data.size() - at);
    std::memcpy(buffer, data.data() + at, n);
    at += n;
    eof = at == data.size();
    return std::int64_t(n);
  };
  encrypter->OnWrite = [&](CAbstractBufferProcessor*, const void* buffer, std::int64_t count, bool) {
    streamed.append(static_cast<const char*>(buffer), std::size_t(count));
  };
  encrypter->Execute();
  // Streaming in pieces must give the same bytes as enciphering the whole buffer at once.
  EXPECT_EQ(streamed, std::string(whole.begin(), whole.end()));
}

TEST_F(CryptoTest, EncryptedTextFilesByExtension) {
  std::string simple = "line one\r\nline two";
  CCryptography::EncryptText(simple, "", true);
  std::string rc2 = "from the cipher";
  CCryptography::EncryptText(rc2, "", false);
  // The four files cover different cases. The .ssf file holds the simple text and the upper-case
  // .SEF file holds block-cipher text. The .sse file pairs the .ssf signature with block-cipher
  // text, and the .tx_ file holds block-cipher text with no header at all.
  const std::string ssf = root / "Sparlo.ssf", sef = root / "a.SEF", sse = root / "b.sse", txt = root / "c.tx_";
  WriteEncryptedFile(ssf, "WOQR", simple);
  WriteEncryptedFile(sef, "PIRM", rc2);
  WriteEncryptedFile(sse, "WOQR", rc2);
  std::ofstream(txt, std::ios::binary) << rc2;

  TOwned<CStringList> lines(New<CStringList>());
  CCryptography::LoadEncryptedTextFile(ssf, *lines);
  // Text() ends every line with CRLF, including the last.
  EXPECT_EQ(lines->Text(), "line one\r\nline two\r\n");
  CCryptography::LoadEncryptedTextFile(sef, *lines);
  EXPECT_EQ(lines->Get(0), "from the cipher");
  CCryptography::LoadEncryptedTextFile(txt, *lines);
  EXPECT_EQ(lines->Get(0), "from the cipher");
  // The .sse file is refused, with its path in the message.
  EXPECT_EQ(MessageOf([&] { CCryptography::LoadEncryptedTextFile(sse, *lines); }),
            "Unknown file format: '" + sse + "'");

  // A length field reaching past the file's end.
  fwformats::FileHeaderRecord record;
  std::memcpy(record.signature.data(), "WOQR", 4);
  std::string file = fwformats::BuildEncryptedFile(record, simple);
  // Dropping the last three bytes leaves the length field promising more text than the file holds.
  file.resize(file.size() - 3);
  std::ofstream(ssf, std::ios::binary | std::ios::trunc) << file;
  EXPECT_THROW(CCryptography::LoadEncryptedTextFile(ssf, *lines), CIOException);
}

TEST_F(CryptoTest, ProviderFacts) {
  TOwned<CDefaultCryptoContext> context(New<CDefaultCryptoContext>(nullptr));
  EXPECT_EQ(context->Name(), "Microsoft Enhanced Cryptographic Provider v1.0");
  EXPECT_EQ(context->Version(), "2.0");
  EXPECT_EQ(context->ContainerName(), "Unknown");
  EXPECT_EQ(context->GetKey(), fwformats::ApplicationKey());
  // Sixteen bytes are already whole 8-byte blocks yet still grow by one block, just as 19 bytes
  // grew to 24 above.
  EXPECT_EQ(context->GetEncryptedSize(16), 24);
  const std::string message = MessageOf([&] { context->AcquireContext(nullptr, "Another Provider"); });
  // rfind at position 0 tests for a prefix, since the message goes on after the CR.
  EXPECT_EQ(message.rfind("Cryptographic Service Provider not found.\r", 0), 0u) << message;
}

TEST_F(CryptoTest, BufferFormsAndBounds) {
  TOwned<CBuffer> ten(New<CBuffer>()), twenty(New<CBuffer>());
  ten->SetSize(10);
  std::memset(ten->Data(), 'a', 10);
  twenty->SetSize(20);
  // A count past the source's 10 bytes copies only those 10, and the target keeps its 20 bytes
  // with the rest reading as zero.
  twenty->CopyFrom(*ten, 100);
  EXPECT_EQ(twenty->Size(), 20);
  EXPECT_EQ(twenty->Data()[9], 'a');
  EXPECT_EQ(twenty->Data()[10], 0);
  EXPECT_EQ(ten->AsText(), "YWFhYWFhYWFhYQ==\r\n");

  delphi::TMemoryStream stream;
  {
    TOwned<CObjectOutput> out(New<CObjectOutput>(&stream));
    // The inner scope destroys the writer before the stream is measured; the 14 bytes are a 4-byte
    // size plus the 10 data bytes.
    out->WriteObject(ten.get());
  }
  EXPECT_EQ(stream.Data().size(), 14u);  // no properties: the raw size and bytes only
  stream.SetPosition(0);
  TOwned<CBuffer> back(New<CBuffer>());
  {
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    in->ReadObject(back.get());
  }
  EXPECT_TRUE(back->Equals(*ten));

  // A stored size beyond the data.
  delphi::TMemoryStream bad(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
  TOwned<CObjectInput> in(New<CObjectInput>(&bad));
  // A size field followed by only two data bytes must fail instead of reading past the end.
  EXPECT_THROW(in->ReadObject(back.get()), CSerializeException);
}
