// The branding and link file in build/bin is enciphered at build time and
// reads back to the plain text kept with the sources.
#include <gtest/gtest.h>

#include "branding_text.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "delphi/object.h"
#include "testing/machine_root_fixture.h"

namespace {

TEST(ShippedBrandingFile, IsEncipheredAndNamesItsVersionLinksAndModels) {
  const std::string path = testing_support::BinPath("Sparlo.ssf");
  ASSERT_TRUE(fw7::CEncryptedTextFile::IsEncryptedFile(path));
  fw7::TOwned<fw7::CEncryptedTextFile> file(fw7::New<fw7::CEncryptedTextFile>());
  file->LoadFromFile(path, fw7::CApplicationKey::Get());
  std::vector<std::string> rejected;
  const sparlo_config::BrandingText b =
      sparlo_config::ParseBrandingText(file->Text, [&](const std::string& key, const std::string&) { rejected.push_back(key); });
  EXPECT_EQ(b.version, "4.0.0");
  EXPECT_EQ(b.oemPrinters.size(), 4u);
  EXPECT_EQ(b.links.size(), 8u);
  EXPECT_EQ(b.links.at("CopyRight").find('\xA9'), 10u);
  EXPECT_TRUE(rejected.empty());
}

}  // namespace
