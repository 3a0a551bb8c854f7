#include "signed_release.h"

#include <gtest/gtest.h>

#include "platform/crypt/bytes.h"
#include "platform/crypt/digest.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace update_testing {

using testing_support::ReadFile;
using testing_support::RunProgram;

ReleaseKey::ReleaseKey(const std::string& folder) : privateKeyFile_(folder + "/release.key") {
  const std::string der = folder + "/release.der", base64 = folder + "/release.b64";
  EXPECT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", privateKeyFile_}), 0);
  EXPECT_EQ(RunProgram({"openssl", "pkey", "-in", privateKeyFile_, "-pubout", "-outform", "DER", "-out", der}), 0);
  EXPECT_EQ(RunProgram({"openssl", "base64", "-A", "-in", der, "-out", base64}), 0);
  publicKey_ = ReadFile(base64);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\RumboUpdate", "UpdatePublicKey",
                                     publicKey_);
}

void ReleaseKey::Publish(const std::string& folder, const std::string& manifest) const {
  testing_support::WriteFile(folder + "/rumboInfo.ini", manifest);
  EXPECT_EQ(RunProgram({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", privateKeyFile_, "-in",
                        folder + "/rumboInfo.ini", "-out", folder + "/rumboInfo.ini.sig"}),
            0);
}

std::string Sha256Hex(const std::string& file) {
  return cryptography::HexUpper(cryptography::ComputeDigest(cryptography::DigestAlgorithm::Sha256, ReadFile(file)));
}

}  // namespace update_testing
