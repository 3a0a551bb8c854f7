/*
 * Provides static helpers that encipher or decipher memory blocks and text, using either the
 * simple cipher classes or the classes the object manager has registered, plus a loader for
 * enciphered text files. Blocks are processed in place: the same pointer is both input and output,
 * and the size is replaced by the processed size. Text is enciphered and then Base64 encoded;
 * decoding reverses this. InitCrypto registers the default classes that the non-simple path
 * creates.
 */
#include "framework6/rtl/cryptography.h"

#include <cstring>
#include <vector>

#include "delphi/format.h"
#include "delphi/streams.h"
#include "delphi/text_utils.h"
#include "fwformats/base64.h"
#include "fwformats/encrypted_file.h"
#include "fwformats/format_error.h"
#include "framework6/rtl/base64_coding.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_utils.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/win_crypto.h"

namespace fw6 {

namespace {

template <class T, class Simple>
T* CreateCipherObject(bool simple) {
  // The non-simple path asks the object manager for the class registered for T, such as those
  // InitCrypto registers.
  if (simple) return New<Simple>(nullptr);
  return CSystem::ObjectManager()->CreateObject<T>(nullptr);
}

template <class Processor, class Simple>
void Run(void* buffer, std::int64_t& size, bool simple, const std::string& key, std::int64_t capacity) {
  TOwned<Processor> processor(CreateCipherObject<Processor, Simple>(simple));
  // An empty key keeps the context's own key.
  if (!key.empty()) processor->Context()->SetPassword(key);
  processor->SetInput(buffer);
  processor->SetInputSize(size);
  // The output is the input buffer, so the block is transformed in place within capacity bytes.
  processor->SetOutput(buffer);
  processor->SetOutputSize(capacity);
  processor->Execute();
  size = processor->ProcessedSize();
}

std::string Extension(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const auto dot = fileName.find_last_of('.');
  // Only '/' counts as a separator: "dir.v2/notes" has no extension, and "a/b.SEF" gives ".sef".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return delphi::LowerCase(fileName.substr(dot));
}

// The whole file, refusing one larger than any enciphered text file can be.
std::string ReadWholeFile(const std::string& fileName) {
  delphi::TFileStream stream(fileName, delphi::fmOpenRead | delphi::fmShareDenyNone);
  const std::int64_t size = stream.Size();
  if (size > std::int64_t(fwformats::kMaxEncryptedFileSize))
    throw CIOException(delphi::Format(res::SInvalidFileSize, fileName));
  std::string bytes(std::size_t(size), '\0');
  stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

}  // namespace

std::int64_t CCryptography::GetEncryptedSize(std::int64_t size, const std::string& key, bool simple) {
  TOwned<CAbstractCryptoContext> context(CreateCipherObject<CAbstractCryptoContext, CSimpleCryptoContext>(simple));
  if (!key.empty()) context->SetPassword(key);
  return context->GetEncryptedSize(size);
}

void CCryptography::Encrypt(void* buffer, std::int64_t& size, bool simple, const std::string& key,
                            std::int64_t capacity) {
  // The capacity is checked against the enciphered size before the buffer is touched.
  if (capacity < GetEncryptedSize(size, key, simple)) throw CCryptoException(res::SOutputBufferTooSmall);
  Run<CAbstractEncrypter, CSimpleEncrypter>(buffer, size, simple, key, capacity);
}

void CCryptography::Decrypt(void* buffer, std::int64_t& size, bool simple, const std::string& key,
                            std::int64_t capacity) {
  Run<CAbstractDecrypter, CSimpleDecrypter>(buffer, size, simple, key, capacity);
}

void CCryptography::EncryptText(std::string& text, const std::string& key, bool simple) {
  if (text.empty()) return;
  std::int64_t size = std::int64_t(text.size());
  // The block is zero-filled and one byte larger than the enciphered size, so it passes the
  // capacity check in Encrypt.
  std::vector<std::uint8_t> block(std::size_t(GetEncryptedSize(size, key, simple)) + 1, 0);
  std::memcpy(block.data(), text.data(), text.size());
  Encrypt(block.data(), size, simple, key, std::int64_t(block.size()));
  CBase64Encoder::Encode(block.data(), std::int32_t(size), text);
}

void CCryptography::DecryptText(std::string& text, const std::string& key, bool simple) {
  if (text.empty()) return;
  std::vector<std::uint8_t> decoded;
  try {
    fwformats::Base64Decode(text, decoded);
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
  std::int64_t size = std::int64_t(decoded.size());
  // One byte beyond the computed size leaves room for the terminator written after decryption.
  std::vector<std::uint8_t> block(std::size_t(GetEncryptedSize(size, key, simple)) + 1, 0);
  if (!decoded.empty()) std::memcpy(block.data(), decoded.data(), decoded.size());
  Decrypt(block.data(), size, simple, key, std::int64_t(block.size()));
  block[std::size_t(size)] = 0;
  // The string ends at the first zero byte of the plain text.
  text = std::string(reinterpret_cast<const char*>(block.data()));
}

void CCryptography::LoadEncryptedTextFile(const std::string& fileName, TStrings& lines) {
  const std::string extension = Extension(fileName);
  std::string text = ReadWholeFile(fileName);
  // ".tx_" files hold Base64 text directly. Every other extension carries a header, read from at
  // most the first 62 bytes. Its signature, chosen by extension, is checked before the payload
  // after the header is taken.
  if (extension != ".tx_") {
    TOwned<CFileHeader> header(New<CFileHeader>());
    {
      delphi::TMemoryStream stream(std::vector<std::uint8_t>(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 62)));
      header->Read(stream);
    }
    const char* signature = extension == ".sef" ? "PIRM" : extension == ".sse" ? "PIRT" : "WOQR";
    header->Check(fileName, signature, 0, 0, 0, 0, false);
    try {
      text = fwformats::ParseEncryptedFile(text, fwformats::kFileHeaderSize).payload;
    } catch (const fwformats::FormatError& e) {
      RaiseFormatError(e, fileName);
    }
  }
  // An empty key means the context's own key; only ".ssf" files use the simple classes.
  DecryptText(text, "", extension == ".ssf");
  lines.SetText(text);
}

void InitCrypto() {
  InitFramework();
  // These are the default classes for the three abstract types, created whenever simple is false.
  CObjectManager::RegisterClass(CAbstractCryptoContext::ClassType(), ClassRef<CDefaultCryptoContext>());
  CObjectManager::RegisterClass(CAbstractEncrypter::ClassType(), ClassRef<CEncrypter>());
  CObjectManager::RegisterClass(CAbstractDecrypter::ClassType(), ClassRef<CDecrypter>());
}

}  // namespace fw6
