// Users of the installation for every user who cannot touch each other's
// printing, with real Linux users (made for the test when it runs as root)
// and a print service of the test's own: a job runs as the user who sent it
// only when the print service vouches for that user, and nothing one user
// does with their own account stops, reads or takes the place of another's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system_installation.h"

namespace fs = std::filesystem;

namespace {

class UsersApart : public setup_tests::SystemInstallation {
 protected:
  // What `user` owns in the machine root and in their home folder.
  std::vector<std::string> OwnedBy(const platform::LinuxAccount& user) {
    std::vector<std::string> owned;
    for (const std::string& top : {root, user.home}) {
      std::error_code error;
      for (const auto& entry : fs::recursive_directory_iterator(top, error)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && st.st_uid == user.uid) owned.push_back(entry.path());
      }
    }
    return owned;
  }
};

// Bob's own job runs as Bob. In Alice's name the print service refuses it;
// a queue on the same backend whose policy takes any name (the print
// service's default) passes the job on, but the name is only claimed: the
// job is refused with its reason and nothing runs as Alice.
TEST_F(UsersApart, AJobRunsAsItsUserOnlyWhenThePrintServiceAuthenticatedThatUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  const int own = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Bobs memo", document});
  ASSERT_NE(own, 0) << LpSaid();
  EXPECT_EQ(Follow(own).end, platform::cups::JobEnd::Completed);

  EXPECT_EQ(Lp(bob, {"-d", "Tovik_Sparlo", "-U", alice.name, document}), 0);
  EXPECT_NE(LpSaid().find("Unauthorized"), std::string::npos) << LpSaid();
  EXPECT_EQ(Lp(bob, {"-h", cups.Server(), "-d", "Tovik_Sparlo", document}), 0);  // nobody vouches for Bob there
  EXPECT_NE(LpSaid().find("Unauthorized"), std::string::npos) << LpSaid();

  cups.AddRawQueue("Open_Sparlo", "tovik-sparlo:/");
  const int claimed = Lp(bob, {"-d", "Open_Sparlo", "-U", alice.name, "-t", "In her name", document});
  ASSERT_NE(claimed, 0) << LpSaid();
  const platform::cups::JobOutcome refused = Follow(claimed);
  EXPECT_EQ(refused.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(refused.message.find("the print service did not authenticate " + alice.name), std::string::npos)
      << refused.message;

  EXPECT_EQ(Arrived(), std::vector<std::string>{bob.name + ": Bobs memo"});
  EXPECT_EQ(Booked(), bob.name + "|1\n");
  EXPECT_EQ(OwnedBy(alice), std::vector<std::string>{});
}

// A raw job (its document passes the queue's filters untouched, in a file
// of the print service that only it reads) prints as its user.
TEST_F(UsersApart, ARawJobPrintsAsItsUser) {
  const auto& alice = users[0];
  JoinPrintService();
  const int id = Lp(alice, {"-d", "Tovik_Sparlo", "-o", "raw", "-t", "Raw memo", document});
  ASSERT_NE(id, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(id);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  EXPECT_EQ(Arrived(), std::vector<std::string>{alice.name + ": Raw memo"});
  EXPECT_EQ(Booked(), alice.name + "|1\n");
}

}  // namespace
