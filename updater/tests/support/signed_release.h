// A release key for update tests: made with the openssl command, trusted by
// the updater through the registry, and used to sign manifests.
#pragma once
#include <string>

namespace update_testing {

class ReleaseKey {
 public:
  // Makes the key in `folder` and configures its public half as the
  // updater's only key (HKLM\SOFTWARE\Ulmer\RumboUpdate "UpdatePublicKey").
  explicit ReleaseKey(const std::string& folder);
  // The public key as the registry holds it (base64 DER).
  const std::string& PublicKey() const { return publicKey_; }
  // Writes `manifest` to <folder>/rumboInfo.ini with its signature beside it.
  void Publish(const std::string& folder, const std::string& manifest) const;

 private:
  std::string privateKeyFile_;
  std::string publicKey_;
};

// The file's SHA-256 in hexadecimal, as a manifest gives it.
std::string Sha256Hex(const std::string& file);

}  // namespace update_testing
