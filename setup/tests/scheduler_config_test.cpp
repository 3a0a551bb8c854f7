// Which configuration a running CUPS scheduler reads, from its command line
// as the process list shows it, and the backend and cache folders it gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scheduler_config.h"

namespace {

TEST(SchedulerConfig, TheCommandLineNamesTheConfigurationAsTheSchedulerReadsIt) {
  const struct {
    std::vector<std::string> argv;
    std::optional<std::string> files;
  } cases[] = {
      {{"/usr/sbin/cupsd", "-l"}, "/etc/cups/cups-files.conf"},  // the system's, started on demand
      {{"cupsd", "-l", "-c", "/x/etc/cupsd.conf", "-s", "/x/etc/files.conf"}, "/x/etc/files.conf"},
      {{"cupsd", "-f", "-c", "/x/etc/cupsd.conf"}, "/x/etc/cups-files.conf"},  // beside cupsd.conf
      // A scheduler that made itself a daemon starts again with -C.
      {{"/usr/sbin/cupsd", "-C", "/x/etc/cupsd.conf", "-s", "/x/etc/cups-files.conf"}, "/x/etc/cups-files.conf"},
      {{"cupsd", "-c", "etc/cupsd.conf"}, std::nullopt},  // relative to a folder not ours
      {{"cupsd", "-s", "files.conf"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(setup::CupsFilesConfOf(c.argv), c.files) << c.argv.back();
}

TEST(SchedulerConfig, TheConfigurationGivesTheBackendAndCacheFolders) {
  const struct {
    const char* text;
    std::optional<std::pair<std::string, std::string>> folders;  // ServerBin, CacheDir
  } cases[] = {
      {"SystemGroup root lpadmin\nPeerCred on\n", std::pair{"/usr/lib/cups", "/var/cache/cups"}},
      {"ServerBin /x/bin\ncachedir\t/x/cache  \n", std::pair{"/x/bin", "/x/cache"}},
      {"# CacheDir /commented\nCacheDir /a # after\nCacheDir /b\\#c\n", std::pair{"/usr/lib/cups", "/b#c"}},
      {"ServerBin bin\n", std::nullopt},
      {"CacheDir\n", std::pair{"/usr/lib/cups", "/var/cache/cups"}},  // no value: no directive
  };
  for (const auto& c : cases) {
    const auto folders = setup::FoldersOf(c.text);
    ASSERT_EQ(folders.has_value(), c.folders.has_value()) << c.text;
    if (folders) EXPECT_EQ(std::pair(folders->serverBin, folders->cache), *c.folders) << c.text;
  }
}

}  // namespace
