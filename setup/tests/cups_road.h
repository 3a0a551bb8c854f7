// The road every application's job takes, as the tests of it set it up:
// `lp` to the CUPS queue Tovik_Sparlo of a private scheduler, its filters,
// our backend, the virtual printer and the processor, and out to a CUPS
// target queue whose device captures what it receives. Under a root
// scheduler the jobs of root run as the print service account ("lp"), so the
// machine root is handed to it.
#pragma once
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/cups/jobs.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/linux_account.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/cups_scheduler.h"
#include "testing/linux_users.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "settled_jobs.h"
#include "usage_rows.h"

namespace cups_road_tests {

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

inline constexpr const char* kSettings = "SOFTWARE\\Ulmer\\Sparlo";
inline constexpr const char* kTarget = "Capture";

// One page with a black box of 200 × 300 points at (100, 100).
inline std::string BoxPage(int width, int height) {
  return "%!PS\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) +
         "] >> setpagedevice\n0 setgray 100 100 moveto 200 0 rlineto 0 300 rlineto -200 0 rlineto closepath fill "
         "showpage\n";
}

inline std::string UserName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

inline uid_t UserId(const std::string& name) {
  const passwd* pw = ::getpwnam(name.c_str());
  return pw != nullptr ? pw->pw_uid : static_cast<uid_t>(-1);
}

// Hands a folder and all below it to an account.
inline void HandOver(const std::string& folder, const std::string& account) {
  const passwd* pw = ::getpwnam(account.c_str());
  ASSERT_NE(pw, nullptr) << account;
  ASSERT_EQ(::chown(folder.c_str(), pw->pw_uid, pw->pw_gid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(entry.path().c_str(), pw->pw_uid, pw->pw_gid), 0) << entry.path();
}

class CupsRoad : public testing_support::MachineRootTest {
 protected:
  // Who prints, and who owns the machine root: under a root scheduler root's
  // jobs run as the service account; under a plain user's, as that user.
  std::string jobUser = ::geteuid() == 0 ? "root" : UserName(::geteuid());
  std::string rootOwner = ::geteuid() == 0 ? "lp" : UserName(::geteuid());

  testing_support::CupsScheduler cups;

  void SetUp() override {
    cups.AddCaptureQueue(kTarget);
    fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    setenv("SPARLO_USER", jobUser.c_str(), 1);  // the installing user is the one who prints
    const std::string out = root / "install.out";
    ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true),
              0)
        << ReadFile(out);
    Set("SavingsPercentage", 50);
    testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "TargetPrinterName", kTarget);
    if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  }

  // A failed test shows how the print service saw its jobs and what the
  // job's user was told.
  void TearDown() override {
    if (!HasFailure()) return;
    const std::string log = ReadFile(root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"));
    std::cout << "The print service's log of its jobs:\n" << cups.JobLog() << "The end of the user's log:\n"
              << log.substr(log.size() > 12000 ? log.size() - 12000 : 0) << std::endl;
  }

  void Set(const char* name, win::DWORD value) {
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, name, value);
  }

  // `lp` to the queue, run by the job's user on the scheduler's local socket
  // (where the queue's policy has the scheduler know who sends a job); the
  // job's id.
  int Lp(const std::string& file, const std::vector<std::string>& options) {
    std::vector<std::string> argv{"lp", "-h", cups.Socket(), "-d", "Tovik_Sparlo"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(file);
    const std::string out = root / "lp.out";
    const auto user = platform::LookUpAccount(jobUser.c_str());
    EXPECT_TRUE(user) << jobUser;
    const int status = !user || user->uid == ::geteuid()
                           ? RunProgram(argv, "", out, true)
                           : testing_support::RunAs(*user, argv, {"PATH=/usr/bin:/bin", "HOME=/"}, out);
    EXPECT_EQ(status, 0) << ReadFile(out);
    const std::string said = ReadFile(out);  // "request id is Tovik_Sparlo-7 (1 file(s))"
    const auto dash = said.find("Tovik_Sparlo-");
    return dash == std::string::npos ? 0 : std::stoi(said.substr(dash + 13));
  }
  // The job's end, once what it handed over has ended at the target too.
  platform::cups::JobOutcome Print(const std::string& file, const std::vector<std::string>& options = {}) {
    const int id = Lp(file, options);
    EXPECT_GT(id, 0);
    const platform::cups::JobOutcome outcome = platform::cups::FollowJob(id);
    setup_tests::WaitForTheJobsProcesses(cups.Pid());
    return outcome;
  }

  std::string Document(const std::string& name, const std::string& postscript) {
    const std::string file = WriteFile(root / ("documents/" + name), postscript);
    fs::permissions(fs::path(file).parent_path(), fs::perms::all);
    return file;
  }
  // The same page as a PDF, as applications hand CUPS their documents.
  std::string PdfDocument(const std::string& name, const std::string& postscript) {
    const std::string ps = Document(name + ".ps", postscript), pdf = root / ("documents/" + name);
    EXPECT_EQ(RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps}),
              0);
    return pdf;
  }

  // Once the jobs' processes (their follower among them) have ended.
  std::string Booked() {
    setup_tests::WaitForTheJobsProcesses(cups.Pid());
    return setup_tests::Rows(setup_tests::CommonDocumentsFolder() + "Sparlo.sdf",
                             "select u.UserName, h.SparSetting, h.NumOfPages from UsageHistory h "
                             "join Users u on u.UserID = h.UserID order by h.JobID");
  }
  // Jobs the virtual printer still holds.
  std::string SparloJobs() {
    const std::string out = root / "spool-jobs.out";
    RunProgram({BinPath("spool"), "jobs"}, "", out);
    return ReadFile(out);
  }
  // The captured document (PostScript: the target queue's filters made it so).
  std::string CapturedFile(const testing_support::CapturedJob& job) {
    return WriteFile(root / ("captured-" + std::to_string(job.id) + ".ps"), job.document);
  }
};

using setup_tests::OurProcesses;

}  // namespace cups_road_tests
