#include "updater/update_manifest.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "delphi/format.h"
#include "framework6/rtl/exceptions.h"
#include "fwformats/ini_document.h"
#include "platform/crypt/crypt_error.h"
#include "platform/crypt/digest.h"
#include "platform/crypt/signature.h"
#include "platform/registry.h"
#include "updater_texts.h"

namespace rumbo {

namespace {

using delphi::Format;
using fw6::CIOException;

std::string Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

}  // namespace

void CheckArchiveName(const std::string& name) {
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
  if (!plain) throw CIOException(Format(texts::SBadArchiveName, name));
}

UpdateOffer ReadUpdateOffer(std::string_view manifestText, const std::string& exeFileName) {
  fwformats::IniDocument manifest;
  try {
    manifest = fwformats::IniDocument::Parse(manifestText);
  } catch (const std::exception& error) {
    throw CIOException(error.what());
  }
  UpdateOffer offer;
  manifest.ReadString(exeFileName, "Archive", offer.archive);
  manifest.ReadString(exeFileName, "Version", offer.version);
  manifest.ReadString(exeFileName, "SHA256", offer.sha256);
  offer.sha256 = Trim(offer.sha256);
  if (!offer.archive.empty()) CheckArchiveName(offer.archive);
  return offer;
}

bool IsSha256Text(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::vector<std::string> ConfiguredUpdateKeys() {
  std::vector<std::string> keys;
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\RumboUpdate", 0, win::KEY_READ, &key) != 0)
    return keys;
  win::DWORD size = 0, type = 0;
  std::string text;
  if (win::RegQueryValueExA(key, "UpdatePublicKey", nullptr, &type, nullptr, &size) == 0 && size > 0 && size < 65536) {
    text.resize(size);
    if (win::RegQueryValueExA(key, "UpdatePublicKey", nullptr, &type, reinterpret_cast<win::LPBYTE>(text.data()), &size) != 0)
      text.clear();
    text.resize(std::min<std::size_t>(text.size(), size));
    text = text.c_str();
  }
  win::RegCloseKey(key);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';') continue;
    const std::string one = Trim(std::string_view(text).substr(start, i - start));
    if (!one.empty()) keys.push_back(one);
    start = i + 1;
  }
  return keys;
}

void CheckManifestSignature(std::string_view manifest, std::string_view signature, const std::vector<std::string>& keys) {
  if (keys.empty()) throw CIOException(texts::SNoUpdateKey);
  cryptography::Bytes bytes(signature.begin(), signature.end());
  // The signature file holds the 64 bytes, or their base64 text.
  if (bytes.size() != 64) {
    try {
      bytes = cryptography::DecodeBase64(signature);
    } catch (const cryptography::CryptError&) {
      bytes.clear();
    }
  }
  for (const auto& key : keys) {
    try {
      if (cryptography::VerifyEd25519(key, bytes, manifest)) return;
    } catch (const cryptography::CryptError&) {
      // A key that is not an Ed25519 key verifies nothing; the next may.
    }
  }
  throw CIOException(Format(texts::SBadSignature, kManifestName));
}

void CheckArchiveDigest(const std::string& fileName, const std::string& sha256Hex) {
  std::ifstream file(fileName, std::ios::binary);
  cryptography::Digest digest(cryptography::DigestAlgorithm::Sha256);
  char buffer[1 << 16];
  while (file && (file.read(buffer, sizeof buffer), file.gcount() > 0)) digest.Update(buffer, std::size_t(file.gcount()));
  const std::string actual = cryptography::HexUpper(digest.Final());
  if (!file.eof() || sha256Hex.empty() || actual != Upper(Trim(sha256Hex)))
    throw CIOException(Format(texts::SBadDigest, fileName));
}

}  // namespace rumbo
