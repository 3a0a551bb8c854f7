// The update program's texts: command line, locations, manifest offers and
// the elevation entries' security descriptors.
#include <gtest/gtest.h>

#include "delphi/platform_exceptions.h"
#include "framework6/rtl/exceptions.h"
#include "updater/query_server.h"
#include "updater/update_manifest.h"
#include "updater/updater_command_line.h"
#include "updater/url.h"

namespace {

using rumbo::CUrl;
using Mode = rumbo::UpdaterCommandLine::Mode;

TEST(UpdaterCommandLine, Forms) {
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    std::string location, program, windowClass;
    bool autoRestart;
  } cases[] = {
      {{}, Mode::Nothing, "", "", "", true},
      {{"\"http://h/u\""}, Mode::Nothing, "", "", "", true},
      {{"-embedding"}, Mode::Embedding, "", "", "", true},
      {{"-EMBEDDING", "x"}, Mode::Embedding, "", "", "", true},
      {{"/RegServer"}, Mode::Register, "", "", "", true},
      {{"-unregserver"}, Mode::Unregister, "", "", "", true},
      {{"\"http://h/u\"", "\"/opt/app/Sparlo\"", "\"TSparloForm\"", "/AutoRestart=1"}, Mode::Update, "http://h/u",
       "/opt/app/Sparlo", "TSparloForm", true},
      {{"\"/srv/u\"", "\"/opt/app/Sparlo\"", "/AutoRestart=0"}, Mode::Update, "/srv/u", "/opt/app/Sparlo", "", false},
      {{"a", "b", "\"\"", "/autorestart=7"}, Mode::Update, "a", "b", "", true},
      {{"\"a", "b\"", "\"/x\""}, Mode::Update, "a", "b", "", true},
  };
  for (const auto& c : cases) {
    const auto line = rumbo::ParseUpdaterCommandLine(c.arguments);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.location, c.location);
    EXPECT_EQ(line.program, c.program);
    EXPECT_EQ(line.windowClass, c.windowClass);
    EXPECT_EQ(line.autoRestart, c.autoRestart);
  }
  EXPECT_THROW(rumbo::ParseUpdaterCommandLine({"a", "b", "/AutoRestart=yes"}), delphi::EConvertError);
  EXPECT_THROW(rumbo::ParseUpdaterCommandLine({"a", "b", "/AutoRestart="}), delphi::EConvertError);
}

TEST(Url, NormalizeStripHostAndPath) {
  EXPECT_EQ(CUrl::Normalize(CUrl::Http, "  www.host.test/u ", false), "http://www.host.test/u");
  EXPECT_EQ(CUrl::Normalize(CUrl::Https, "http://www.host.test/u", true), "https://www.host.test/u");
  EXPECT_EQ(CUrl::Normalize(CUrl::Https, "http://www.host.test/u", false), "http://www.host.test/u");
  EXPECT_EQ(CUrl::Normalize(CUrl::Ftp, "h/x", false), "ftp://h/x");
  EXPECT_EQ(CUrl::Normalize(9, "h/x", false), "h/x");
  EXPECT_EQ(CUrl::Normalize(CUrl::File, "/srv/u", false), "file:////srv/u");
  EXPECT_EQ(CUrl::StripScheme(" https:// host/a "), "host/a");
  EXPECT_EQ(CUrl::StripScheme("FILE:////srv/u"), "/srv/u");
  EXPECT_EQ(CUrl::Host("http://www.host.test/updates/rumboInfo.ini"), "www.host.test");
  EXPECT_EQ(CUrl::Host("http://host\\folder"), "host");
  EXPECT_EQ(CUrl::Host("http://host"), "");
  EXPECT_EQ(CUrl::Path("http://www.host.test/updates/rumboInfo.ini?x=1"), "updates/rumboInfo.ini");
  EXPECT_EQ(CUrl::Path("ftp://host/"), "");
}

TEST(UpdateManifest, OffersAndArchiveNames) {
  const std::string text = "[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=4.0.0.10\r\nSHA256=ab12\r\n[Other]\r\nArchive=\r\n";
  const auto offer = rumbo::ReadUpdateOffer(text, "sparlo");
  EXPECT_EQ(offer.archive, "sparlo.rar");
  EXPECT_EQ(offer.version, "4.0.0.10");
  EXPECT_EQ(offer.sha256, "ab12");
  EXPECT_EQ(rumbo::ReadUpdateOffer(text, "Other").archive, "");
  const auto none = rumbo::ReadUpdateOffer(text, "Missing");
  EXPECT_EQ(none.archive, "");
  EXPECT_EQ(none.version, "1.0.0.0");
  for (const char* bad : {"../x.rar", "a/x.rar", "a\\x.rar", "C:x.rar", "..", "."}) {
    EXPECT_THROW(rumbo::CheckArchiveName(bad), fw6::CIOException) << bad;
    EXPECT_THROW(rumbo::ReadUpdateOffer(std::string("[S]\nArchive=") + bad + "\n", "S"), fw6::CIOException) << bad;
  }
  EXPECT_NO_THROW(rumbo::CheckArchiveName("sparlo 1.0.rar"));
  EXPECT_THROW(rumbo::CheckManifestSignature(text, std::string(64, 'x'), {}), fw6::CIOException);
}

TEST(QueryServer, SecurityDescriptorsHaveTheirSizesAndOwners) {
  const auto access = rumbo::AccessPermissionDescriptor();
  const auto launch = rumbo::LaunchPermissionDescriptor();
  EXPECT_EQ(access.size(), 100u);
  EXPECT_EQ(launch.size(), 108u);
  for (const auto* sd : {&access, &launch}) {
    EXPECT_EQ((*sd)[0], 1);
    EXPECT_EQ((*sd)[3] & 0x80, 0x80);  // self-relative
    EXPECT_EQ((*sd)[4], 20);           // owner right after the header
    // Owner and group S-1-5-32-544 (Administrators).
    const std::vector<std::uint8_t> administrators = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(sd->begin() + 20, sd->begin() + 36), administrators);
    EXPECT_EQ(std::vector<std::uint8_t>(sd->begin() + 36, sd->begin() + 52), administrators);
  }
  EXPECT_EQ(launch[2] & 0x10, 0x10);  // system list present (low label)
}

}  // namespace
