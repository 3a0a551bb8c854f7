// The update manifest "rumboInfo.ini" and its checks: the program's section
// names the archive, the offered version and the archive's SHA-256; the
// manifest's exact bytes carry a detached Ed25519 signature
// ("rumboInfo.ini.sig") by one of the keys in HKLM\SOFTWARE\Ulmer\RumboUpdate
// "UpdatePublicKey". With no key configured nothing is installed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rumbo {

inline constexpr const char* kManifestName = "rumboInfo.ini";
inline constexpr const char* kSignatureSuffix = ".sig";

struct UpdateOffer {
  std::string archive;               // "Archive"; empty = nothing offered
  std::string version = "1.0.0.0";   // "Version"
  std::string sha256;                // "SHA256", hexadecimal
};

// The offer of the section named `exeFileName` (CIOException for a text the
// ini engine refuses). The archive name must be a plain file name.
UpdateOffer ReadUpdateOffer(std::string_view manifestText, const std::string& exeFileName);

// CIOException unless `name` is a plain file name: no folder part, no "..",
// no drive, nothing a path could be made of.
void CheckArchiveName(const std::string& name);

// Exactly 64 hexadecimal digits (either case).
bool IsSha256Text(const std::string& text);

// The keys of "UpdatePublicKey" (base64 DER, ";"-separated); empty when none.
std::vector<std::string> ConfiguredUpdateKeys();

// CIOException unless `signature` is a valid signature of `manifest` by one
// of `keys` (and when `keys` is empty).
void CheckManifestSignature(std::string_view manifest, std::string_view signature, const std::vector<std::string>& keys);

// CIOException unless the file's SHA-256 is `sha256Hex` (letter case ignored);
// an empty digest is refused too.
void CheckArchiveDigest(const std::string& fileName, const std::string& sha256Hex);

}  // namespace rumbo
