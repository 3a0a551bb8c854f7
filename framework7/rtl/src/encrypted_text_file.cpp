/*
 * Loads and saves a text whose file holds a CFileHeader record followed by a payload enciphered
 * with CSimpleCryptoComponent under a caller-given key. Loading reads the whole file once, decodes
 * the header from an in-memory copy, checks the signature, lets fwformats split out the payload
 * and decrypts it into Text. Saving enciphers, builds the container and writes it. FileName and
 * Key change only on a load that gets through decryption.
 */
#include "framework7/rtl/encrypted_text_file.h"

#include "fwformats/encrypted_file.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/base64.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_classes.h"
#include "delphi/format.h"
#include "framework7/rtl/resources.h"
#include "delphi/streams.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {

// The whole file, refusing one larger than any enciphered text file can be.
std::string ReadWholeFile(const std::string& fileName) {
  // fmShareDenyNone lets the file be read while other handles keep it open.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  const std::int64_t size = stream.Size();
  // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > std::int64_t(fwformats::kMaxEncryptedFileSize))
    throw CIOException(Format(res::SInvalidFileSize, fileName));
  std::string bytes(std::size_t(size), '\0');
  stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

}  // namespace

// Only the header at the start of the file is read and its signature compared; the payload is
// neither parsed nor decrypted.
bool CEncryptedTextFile::IsEncryptedFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  TOwned<CFileHeader> header(New<CFileHeader>());
  header->Read(stream);
  return header->Signature == Signature;
}

void CEncryptedTextFile::LoadFromFile(const std::string& fileName, const std::string& key) {
  const std::string bytes = ReadWholeFile(fileName);
  TOwned<CFileHeader> header(New<CFileHeader>());
  {
    // A memory copy of the bytes already read lets the header be decoded without opening the file
    // again.
    TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    header->Read(stream);
  }
  // checkVersion is false, so only the signature is compared and the version arguments have no
  // effect.
  header->Check(fileName, Signature, 1, 0, 0, 0, false);
  fwformats::EncryptedFileContents contents;
  try {
    contents = fwformats::ParseEncryptedFile(bytes);
  } catch (const fwformats::FormatError& e) {
    // Parser format errors are handed to RaiseFormatError together with the file name.
    RaiseFormatError(e, fileName);
  }
  Text = contents.payload;
  TOwned<CSimpleCryptoComponent> crypto(New<CSimpleCryptoComponent>(nullptr));
  crypto->Key = key;
  // Decryption works in place on Text, which held the enciphered payload up to this call.
  crypto->DecryptText(Text);
  FileName = fileName;
  Key = key;
}

void CEncryptedTextFile::SaveToFile(const std::string& fileName, const std::string& key) const {
  // A copy is enciphered, leaving Text as plain text for the caller.
  std::string payload = Text;
  TOwned<CSimpleCryptoComponent> crypto(New<CSimpleCryptoComponent>(nullptr));
  crypto->Key = key;
  crypto->EncryptText(payload);
  // Only the signature is set; version and description stay at a new header's defaults.
  TOwned<CFileHeader> header(New<CFileHeader>());
  header->Signature = Signature;
  const std::string file = fwformats::BuildEncryptedFile(header->ToRecord(), payload);
  // fmCreate replaces any existing file with the new contents.
  TFileStream stream(fileName, fmCreate);
  stream.WriteBuffer(file.data(), std::int64_t(file.size()));
}

}  // namespace fw7
