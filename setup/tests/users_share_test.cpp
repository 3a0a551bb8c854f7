// What the users of the installation for every user share while their
// programs run, with real Linux users (made for the test when it runs as
// root): the machine's settings, which the administrator writes and every
// user reads at once, and the shared data folder, in which every user may
// make files, but none that holds up another user's job.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system_installation.h"
#include "testing/open_files.h"
#include "testing/talking_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::DeletedFilesHeld;
using testing_support::ReadFile;
using testing_support::RunProgram;

namespace {

class UsersShare : public setup_tests::SystemInstallation {};

// The administrator's program holds HKLM and writes it; Alice's program holds
// it open for reading all the while; programs of the administrator and of
// Bob come and go. Each reads every value as soon as it is written, nobody
// holds a removed file, and all of it outlives them.
TEST_F(UsersShare, TheMachinesSettingsAreSharedLiveByTheAdministratorAndEveryUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string key = "SOFTWARE\\Ulmer\\Live", path = "HKLM\\" + key;
  testing_support::TalkingProgram writer({BinPath("shared_state_holder"), "HKLM", key});
  ASSERT_EQ(writer.Ask("flush"), "ok");
  testing_support::TalkingProgram reader({BinPath("shared_state_holder"), "HKLM", key}, &alice,
                                         SessionEnvironment(alice));
  ASSERT_EQ(reader.Ask("flush"), "ok");
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const std::string number = std::to_string(i), its = "Its" + number, theirs = "Theirs" + number;
    ASSERT_EQ(writer.Ask("set " + its + " " + number), "ok");
    ASSERT_EQ(reader.Ask("get " + its), number);
    ASSERT_EQ(RunProgram({BinPath("reg"), "add", path, "/v", theirs, "/t", "REG_DWORD", "/d", number, "/f"}), 0);
    ASSERT_EQ(reader.Ask("get " + theirs), number);
    ASSERT_EQ(writer.Ask("get " + theirs), number);
    if (i % 10 == 0) {
      ASSERT_EQ(Run(bob, {"reg", "query", path, "/v", its}), 0) << ReadFile(folder + "/last.out");
      char shown[32];
      std::snprintf(shown, sizeof shown, "REG_DWORD    0x%x\n", i);
      ASSERT_NE(ReadFile(folder + "/last.out").find(shown), std::string::npos) << ReadFile(folder + "/last.out");
    }
    ASSERT_EQ(DeletedFilesHeld(writer.Pid(), root), std::vector<std::string>{});
    ASSERT_EQ(DeletedFilesHeld(reader.Pid(), root), std::vector<std::string>{});
  }
  EXPECT_EQ(reader.End(), 0);
  EXPECT_EQ(writer.End(), 0);

  ASSERT_EQ(Run(bob, {"reg", "query", path}), 0) << ReadFile(folder + "/last.out");
  const std::string all = ReadFile(folder + "/last.out");
  int values = 0;
  for (std::size_t at = 0; (at = all.find("REG_DWORD", at)) != std::string::npos; ++at) ++values;
  EXPECT_EQ(values, 200);
}

// Bob makes FIFOs where the statistics database keeps its log and its
// shared-memory index while nobody has it open. Alice's job opens neither
// (opened, they would wait for ever for a writer): it prints, without its
// booking.
TEST_F(UsersShare, FifosAnotherUserMadeInTheSharedDataFolderHoldUpNoJob) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string shared = root + "/Users/Public/Documents/Ulmer/Sparlo/";
  for (const char* name : {"Sparlo.sdf-wal", "Sparlo.sdf-shm"}) {
    ASSERT_FALSE(fs::exists(shared + name));
    ASSERT_EQ(testing_support::RunAs(bob, {"mkfifo", "-m", "0644", shared + name}, {"PATH=/usr/bin:/bin"}), 0);
  }
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
  std::vector<std::string> printed;
  for (const auto& entry : fs::directory_iterator(root + "/Printers/Sparlo PDF")) printed.push_back(entry.path());
  EXPECT_EQ(printed.size(), 1u);

  for (const char* name : {"Sparlo.sdf-wal", "Sparlo.sdf-shm"}) fs::remove(shared + name);
  EXPECT_EQ(Booked(), "");

  // Beside Alice's hive nobody else makes anything: it is in her profile
  // folder at home, and the machine root's folder of hives is root's.
  for (const std::string& hive : {Profile(alice) + "/user.hive", root + "/registry/users/" + alice.name + ".hive"})
    for (const char* suffix : {"-wal", "-shm"})
      EXPECT_NE(testing_support::RunAs(bob, {"mkfifo", "-m", "0644", hive + suffix}, {"PATH=/usr/bin:/bin"}), 0)
          << hive + suffix;
  EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
      << ReadFile(folder + "/last.out");
}

}  // namespace
