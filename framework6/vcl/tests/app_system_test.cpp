#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "framework6/rtl/properties.h"
#include "framework6/vcl/help_managers.h"
#include "fw6_vcl_test_support.h"

using namespace fw6;
using fw6_testing::FormsTest;

namespace {

TEST_F(FormsTest, HelpOpensTheChmBesideTheProgramAndSaysSoWithoutOne) {
  CAbstractHelpManager* help = CAppSystem::HelpManager();
  EXPECT_FALSE(help->ShowHelp(0));  // no help file: one box names the file looked for
  EXPECT_EQ(Shown(), std::vector<std::string>{"File '" + (root / "bin/app.hlp") + "' not found."});
  fw6_testing::CRecordingBox::Shown().clear();

  // The opener reports through a pipe the test reads until it has written and gone.
  const std::string fifo = root / "opener.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string opener = testing_support::WriteFile(
      root / "opener", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + fifo + "'\n");
  chmod(opener.c_str(), 0755);
  setenv("SPARLO_OPENER", opener.c_str(), 1);
  const std::string chm = testing_support::WriteFile(root / "bin/app.chm", "x");
  EXPECT_TRUE(help->ShowHelp(0));
  EXPECT_EQ(testing_support::ReadFile(fifo), "[" + chm + "]");
  // A topic is not resolved: the contents open instead.
  EXPECT_TRUE(help->ShowHelp(12));
  EXPECT_EQ(testing_support::ReadFile(fifo), "[" + chm + "]");
  unsetenv("SPARLO_OPENER");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormsTest, InTestModeAMissingTopicIsReportedWithItsNumber) {
  TOwned<CIniFileProperties> settings(New<CIniFileProperties>(root / "system.ini"));
  settings->WriteBool("Help", "TestMode", true);
  CAbstractHelpManager* help = CAppSystem::HelpManager();
  help->SetSystemSettings(IPtr<IProperties>(settings.get()));
  testing_support::WriteFile(root / "bin/app.chm", "x");
  setenv("SPARLO_OPENER", "/bin/true", 1);  // nothing real opens, should the contents be asked for
  EXPECT_FALSE(help->ShowHelp(12));          // the contents are not opened instead
  unsetenv("SPARLO_OPENER");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Help ID# 12 not found"});
  help->SetSystemSettings(nullptr);
}

TEST_F(FormsTest, WithoutAnIniBesideTheProgramTheSettingsFileIsInTheUsersFolder) {
  const std::string ini = CAppSystem::AppContext()->IniFileName();
  EXPECT_EQ(ini, CAppSystem::AppContext()->UserAppDataFolder() + "app.ini");
  struct stat st {};
  EXPECT_EQ(stat(CAppSystem::AppContext()->UserAppDataFolder().c_str(), &st), 0);
  const std::string beside = testing_support::WriteFile(root / "bin/app.ini", "");
  EXPECT_EQ(CAppSystem::AppContext()->IniFileName(), beside);
}

}  // namespace
