/*
 * Checks DownloadProductSettingsFile against a server directory inside the test's own machine
 * root, reached by a file URL. The shared branding file is replaced only when the server copy is
 * enciphered with the application key and has a newer version. Encipher writes with that same key,
 * so the fixture can build either kind of file.
 */
#include "branding_download.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "delphi/object.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "program_start.h"
#include "testing/machine_root_fixture.h"

using namespace sparlo_config;

namespace {

class BrandingDownload : public testing_support::MachineRootTest {
 protected:
  TConfigProgram program;
  // The trailing slash lets a file name be appended, and Download reuses it as the base URL.
  std::string server = root / "server/";
  BrandingDownload() {
    program.Files = {};
    program.Files.BrandingFile = root / "shared/Sparlo.ssf";
    std::filesystem::create_directories(root / "shared");
    std::filesystem::create_directories(server);
  }
  static void Encipher(const std::string& path, const std::string& text) {
    fw7::TOwned<fw7::CEncryptedTextFile> file(fw7::New<fw7::CEncryptedTextFile>());
    file->Text = text;
    file->SaveToFile(path, fw7::CApplicationKey::Get());
  }
  bool Download() { return DownloadProductSettingsFile(program, "file://" + server); }
};

TEST_F(BrandingDownload, OnlyANewerEncipheredFileReplacesTheSharedOne) {
  Encipher(program.Files.BrandingFile, "Version=4.1\n");
  Encipher(server + "Sparlo.ssf", "Version=4.1\nHomePageUrl=https://new.example/\n");
  EXPECT_FALSE(Download());  // the same version
  testing_support::WriteFile(server + "Sparlo.ssf", "Version=9.9\n");
  // A plain-text file is refused even though its version is higher.
  EXPECT_FALSE(Download());  // not enciphered
  Encipher(server + "Sparlo.ssf", "Version=4.2\n");
  EXPECT_TRUE(Download());
  EXPECT_EQ(CompareProductFileVersion(program.Files.BrandingFile, server + "Sparlo.ssf"), 0);
  // Nothing stays behind, and only https goes over the network.
  for (auto& entry : std::filesystem::directory_iterator(root / "shared"))
    EXPECT_EQ(entry.path().filename(), "Sparlo.ssf");
  // A plain http URL is refused and gives false.
  EXPECT_FALSE(DownloadProductSettingsFile(program, "http://127.0.0.1:9/"));
}

}  // namespace
