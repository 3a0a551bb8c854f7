// sparlo-install on a fresh machine root, the whole road through the spooler,
// and --uninstall.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "install_lock.h"
#include "install_steps.h"
#include "platform/linux_account.h"
#include "statistics_folder.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using namespace win;
namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::RunProgram;

namespace {

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::string ReadString(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buffer[512] = "";
  DWORD size = sizeof buffer - 1;
  RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  return buffer;
}

const char* kPortKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\PPT1:";

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// sparlo-install started without waiting for it; its output goes to `output`.
pid_t StartInstall(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<std::string> argv{BinPath("sparlo-install")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

int WaitForInstall(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class InstallTest : public testing_support::MachineRootTest {};

std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.find_last_of('\n') + 1);
}

TEST_F(InstallTest, InstallsTheVirtualPrinterAndUninstallLeavesNothing) {
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  const std::string folder = root / "Program Files/Tovik Sparlo/";
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "InstallDir"), folder);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL"), "/usr/bin/gs");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kPortKey, "Command"), folder + "PelnorRun");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Tovik Sparlo"));
  EXPECT_TRUE(fs::exists(folder + "PelnorRun"));
  EXPECT_TRUE(fs::exists(folder + "libHeskPort.so"));
  // The updater trusts the release keys the build was given (none by default).
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\RumboUpdate", "UpdatePublicKey"), SPARLO_UPDATE_PUBLIC_KEY);
  // The update service is registered from the installed folder, so the
  // configuration program's update check can create it.
  const std::string updateClass = "CLSID\\{8D862980-D381-4846-A472-45FF6831BC2D}";
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, (updateClass + "\\LocalServer32").c_str(), ""), folder + "RumboUpdate");
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "RumboUpdate.Query\\CLSID", ""), "{8D862980-D381-4846-A472-45FF6831BC2D}");
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, updateClass + "\\Elevation"));

  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, updateClass));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "RumboUpdate.Query"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Tovik Sparlo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Sparlo PDF"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Local Port\\Ports\\" +
                             (root / "Printers/Sparlo PDF/")));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(InstallTest, MissingUserSettingsGetTheConfigurationProgramsDefaultsAndSetOnesStay) {
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "ShowDialog", 0);
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", 0, KEY_READ, &key), ERROR_SUCCESS);
  auto number = [&](const char* name) {
    DWORD type = 0, value = 99, size = sizeof value;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    return type == REG_DWORD ? long(value) : -1L;
  };
  EXPECT_EQ(number("SavingsPercentage"), 25);
  EXPECT_EQ(number("ShowDialog"), 0);
  EXPECT_EQ(number("AdvUsageStat"), 0);
  EXPECT_EQ(number("EnhancedMicrLineQuality"), 0);
  EXPECT_EQ(number("CheckPrintMode"), 0);
  RegCloseKey(key);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "DefaultImageFormat"), "jpeg");
}

TEST_F(InstallTest, TheInstallingUserBecomesAnAdministratorOnceAndTheOthersStay) {
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     std::string("DOMAIN\\jane\0\0", 14), REG_MULTI_SZ);
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  // The group is the machine's, not the product's: uninstalling leaves it.
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", 0, KEY_READ, &key), ERROR_SUCCESS);
  char list[256] = {};
  DWORD type = 0, size = sizeof list;
  EXPECT_EQ(RegQueryValueExA(key, "Administrators", nullptr, &type, reinterpret_cast<LPBYTE>(list), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
  EXPECT_EQ(std::string(list, size), std::string("DOMAIN\\jane\0tester\0\0", 20));
}

TEST_F(InstallTest, APostScriptJobPrintedOnTheVirtualPrinterLandsThinnedOnTheTargetPrinter) {
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  std::string job = testing_support::WriteFile(root / "doc.ps",
                                               "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                                               "0 setgray 100 100 moveto 400 0 rlineto 0 500 rlineto -400 0 rlineto "
                                               "closepath fill showpage\n");
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "SavingsPercentage", 50);
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "ShowDialog", 0);

  ASSERT_EQ(RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", job}), 0);
  std::vector<fs::path> printed;
  for (const auto& entry : fs::directory_iterator(root / "Printers/Sparlo PDF")) printed.push_back(entry.path());
  ASSERT_EQ(printed.size(), 1u);
  // At the rendering resolution the black box is a checkerboard: half its dots are gone.
  testing_support::GreyRaster page = testing_support::RasterisePage(printed[0].string(), 300);
  ASSERT_EQ(page.width, 2550);
  size_t black = 0, all = 0;
  for (int y = 1000; y < 2600; ++y)
    for (int x = 600; x < 1800; ++x, ++all) black += page.At(x, y) == 0;
  EXPECT_EQ(black * 2, all);
}

// Installing over an installation repairs it: lost pieces come back, the
// user's settings stay, and every file is a new one renamed into place (a
// program running from the old file keeps it whole).
TEST_F(InstallTest, InstallingAgainRepairsInPlaceWithoutWritingIntoFilesInUse) {
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  const std::string folder = root / "Program Files/Tovik Sparlo/";
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "SavingsPercentage", 60);
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPortKey), ERROR_SUCCESS);
  fs::remove(folder + "libWendLib.so");
  fs::remove(root / "Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf");
  const ino_t library = Inode(folder + "libSparloPlatform.so"), program = Inode(folder + "PelnorRun");
  const std::string before = testing_support::ReadFile(folder + "libSparloPlatform.so");

  const std::string output = root / "install.txt";
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}, "", output, true), 0) << testing_support::ReadFile(output);
  EXPECT_NE(testing_support::ReadFile(output).find("Tovik Sparlo 1.0.0 repaired in " + folder),
            std::string::npos) << testing_support::ReadFile(output);
  EXPECT_NE(Inode(folder + "libSparloPlatform.so"), library);
  EXPECT_NE(Inode(folder + "PelnorRun"), program);
  EXPECT_EQ(testing_support::ReadFile(folder + "libSparloPlatform.so"), before);
  EXPECT_TRUE(fs::exists(folder + "libWendLib.so"));
  EXPECT_TRUE(fs::exists(root / "Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf"));
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kPortKey, "Command"), folder + "PelnorRun");
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".installing"), std::string::npos) << entry.path();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD savings = 0, size = sizeof savings;
  RegQueryValueExA(key, "SavingsPercentage", nullptr, nullptr, reinterpret_cast<LPBYTE>(&savings), &size);
  RegCloseKey(key);
  EXPECT_EQ(savings, 60u);

  // An older version is updated, and says so.
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "ProductVersion", "0.9.0");
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}, "", output, true), 0);
  EXPECT_NE(testing_support::ReadFile(output).find("Tovik Sparlo updated from 0.9.0 to 1.0.0"), std::string::npos)
      << testing_support::ReadFile(output);
}

// A build without some of what the installation installs (./sparlo-demo's
// once, say) is refused before anything changes, naming what is missing and
// the command that builds it all.
TEST_F(InstallTest, ABuildLackingPartOfTheSystemIsRefusedBeforeAnythingChanges) {
  const fs::path partial = root / "partial-build";
  fs::create_directories(partial);
  for (const auto& entry : fs::directory_iterator(testing_support::BinFolder())) {
    const std::string name = entry.path().filename().string();
    if (name == "PelnorStat" || name == "Kelt") continue;
    // The installer finds the build beside its own file, which a link would not move.
    if (name == "sparlo-install")
      fs::copy_file(entry.path(), partial / name);
    else
      fs::create_symlink(entry.path(), partial / name);
  }
  const std::string output = root / "install.txt";
  EXPECT_EQ(RunProgram({(partial / "sparlo-install").string()}, "", output, true), 1);
  const std::string said = testing_support::ReadFile(output);
  EXPECT_NE(said.find("lacks PelnorStat, Kelt of what it installs: build all of it with ./sparlo-build"),
            std::string::npos) << said;
  EXPECT_FALSE(fs::exists(root / "Program Files/Tovik Sparlo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo"));
}

// An installation whose print service cannot be reached, or refuses the
// queue, leaves nothing of itself (no backend, no installation in the
// machine root) and says last that it failed.
TEST_F(InstallTest, AnInstallationThatFailsLeavesNothingHalfDoneAndSaysSoLast) {
  const fs::path backends = root / "backends";
  fs::create_directories(backends);
  const std::string output = root / "install.txt";
  // The fixture's print service is nowhere.
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", backends.string()}, "", output, true),
            1);
  const std::string said = testing_support::ReadFile(output);
  EXPECT_EQ(said.find("installed"), std::string::npos) << said;
  EXPECT_EQ(LastLine(said), "sparlo-install: the installation failed; nothing was changed") << said;
  EXPECT_TRUE(fs::is_empty(backends));
  EXPECT_FALSE(fs::exists(root / "Program Files/Tovik Sparlo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo"));
}

// A machine root of its own (a test's, as here) gets no launchers or log-in
// entries outside it: not in the user's menu, not in the computer's.
TEST_F(InstallTest, AnInstallationIntoAMachineRootOfItsOwnWritesNothingOutsideIt) {
  const fs::path home = root / "home-elsewhere";
  fs::create_directories(home);
  const std::string ownHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  const std::string machineMenu = "/usr/local/share/applications/tovik-sparlo.desktop";
  auto namesRoot = [&](const std::string& path) {
    return fs::exists(path) && testing_support::ReadFile(path).find(root.Path()) != std::string::npos;
  };
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  // Set to start with the system, as Sparlo /autostart does.
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                     "Sparlo", root / "Program Files/Tovik Sparlo/Sparlo");
  EXPECT_FALSE(fs::exists(home / ".local/share/applications"));
  EXPECT_FALSE(fs::exists(home / ".config/autostart"));
  EXPECT_FALSE(namesRoot(machineMenu));
  if (::geteuid() != 0) return (void)setenv("HOME", ownHome.c_str(), 1);
  // The installation for every user, into a test's folder with a record of its own.
  unsetenv("SPARLO_ROOT");
  setenv("SPARLO_SYSTEM_RECORD", (root / "record").c_str(), 1);
  const std::string system = root / "for-everyone";
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--system", system}), 0);
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  // Launchers go where the caller's XDG_DATA_HOME says, and go again.
  setenv("XDG_DATA_HOME", (root / "menu").c_str(), 1);
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--system", system}), 0);
  EXPECT_TRUE(fs::exists(root / "menu/applications/tovik-sparlo.desktop"));
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  EXPECT_FALSE(fs::exists(root / "menu"));  // the folders made for them too
  unsetenv("XDG_DATA_HOME");
  unsetenv("SPARLO_SYSTEM_RECORD");
  setenv("SPARLO_ROOT", root.Path().c_str(), 1);
  EXPECT_FALSE(fs::exists(home / ".local/share/applications"));
  EXPECT_FALSE(fs::exists(home / ".config/autostart"));
  EXPECT_FALSE(namesRoot(machineMenu));
  setenv("HOME", ownHome.c_str(), 1);
}

// Installations started together take turns: each ends well and says what it
// did, and the machine is left as the last one made it.
TEST_F(InstallTest, InstallationsStartedTogetherRunOneAfterTheOther) {
  const std::string folder = root / "Program Files/Tovik Sparlo/";
  const std::vector<std::vector<std::string>> runs = {{}, {}, {"--uninstall"}, {}};
  std::vector<pid_t> started;
  for (size_t i = 0; i < runs.size(); ++i) started.push_back(StartInstall(runs[i], root / ("run" + std::to_string(i))));
  std::vector<std::string> said;
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(WaitForInstall(started[i]), 0) << testing_support::ReadFile(root / ("run" + std::to_string(i)));
    said.push_back(testing_support::ReadFile(root / ("run" + std::to_string(i))));
  }
  int installed = 0, removed = 0;
  for (const auto& text : said) {
    installed += text.find("Tovik Sparlo 1.0.0 installed in") != std::string::npos ||
                 text.find("Tovik Sparlo 1.0.0 repaired in") != std::string::npos;
    removed += text.find("Tovik Sparlo removed from") != std::string::npos ||
               text.find("was not installed") != std::string::npos;
  }
  EXPECT_EQ(installed, 3);
  EXPECT_EQ(removed, 1);
  // Whatever the order, the end is one whole installation or none.
  const bool present = KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo");
  EXPECT_EQ(fs::exists(folder + "PelnorRun"), present);
  EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Tovik Sparlo"),
            present);
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  EXPECT_TRUE(fs::exists(folder + "PelnorRun"));
}

// The installations' lock: one that another installation holds past the
// wait is said to be held; one that an installation removed (with the
// machine root) while another waited for it is made anew, and that
// excludes the next; a lock file someone else may open is not taken.
TEST_F(InstallTest, TheInstallationsLockWaitsAWhileAndIsItsOwnersAlone) {
  using namespace std::chrono_literals;
  const std::string folder = root.Path();
  const auto open = [&folder] { return setup::OpenInstallLockFile(folder); };
  std::optional<setup::InstallLock> first;
  first.emplace(folder, open, 1s, nullptr);
  int said = 0;
  EXPECT_THROW(setup::InstallLock(folder, open, 200ms, [&said] { ++said; }), setup::InstallLockBusy);
  EXPECT_EQ(said, 1);

  std::promise<void> waiting, taken, done;
  std::thread next([&] {
    setup::InstallLock second(folder, open, 60s, [&waiting] { waiting.set_value(); });
    taken.set_value();
    done.get_future().wait();
  });
  waiting.get_future().wait();
  fs::remove(setup::InstallLockPath(folder));
  first.reset();
  const bool tookIt = taken.get_future().wait_for(60s) == std::future_status::ready;
  EXPECT_TRUE(tookIt);
  if (tookIt) EXPECT_THROW(setup::InstallLock(folder, open, 200ms, nullptr), setup::InstallLockBusy);
  done.set_value();
  next.join();

  fs::permissions(setup::InstallLockPath(folder), fs::perms::others_read, fs::perm_options::add);
  EXPECT_THROW(setup::OpenInstallLockFile(folder), std::runtime_error);
}

}  // namespace

namespace {

// An installation made before left the statistics folder every user's
// (sticky). Taking it back keeps a database that a user's set-up made
// there (each a regular file of hers by one name, with her log), root's now
// with every row; a file of hers with another name too at the index's
// name, a file of hers, root's empty journal of before and what a set-up
// that ended left go, never followed, and it says which of hers went.
// Root's own other files stay.
TEST_F(InstallTest, TakingTheStatisticsFolderBackKeepsADatabaseAUsersSetUpMadeAndRemovesWhatElseUsersMade) {
  const auto other = platform::LookUpAccount("nobody");
  if (::geteuid() != 0 || !other) GTEST_SKIP() << "needs root, and the account nobody";
  namespace fs = std::filesystem;
  const std::string statistics = setup::StatisticsFolder(), database = statistics + "/Sparlo.sdf";
  fs::create_directories(statistics);
  ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(statistics.c_str(), 01777), 0);
  const auto hers = [&](const std::string& path, const std::string& text) {
    testing_support::WriteFile(path, text);
    EXPECT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(::chown(path.c_str(), other->uid, other->gid), 0);
  };
  hers(database, "rows");
  hers(database + "-wal", "frames");
  hers(database + "-shm", "index");
  fs::create_hard_link(database + "-shm", root / "elsewhere");
  hers(statistics + "/x", "hers");
  testing_support::WriteFile(statistics + "/mine", "root's");
  testing_support::WriteFile(database + "-journal", "");
  fs::create_directories(statistics + "/.Sparlo.sdf.99999999.building");
  testing_support::WriteFile(statistics + "/.Sparlo.sdf.99999999.building/Sparlo.sdf", "half");

  const std::string said = setup::ClaimStatisticsFolder();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(statistics)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"Sparlo.sdf", "Sparlo.sdf-shm", "Sparlo.sdf-wal", "mine"}));
  struct stat st {};
  ASSERT_EQ(::stat(statistics.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  for (const auto& [name, text, mode] : {std::tuple{"Sparlo.sdf", "rows", 0666u}, std::tuple{"Sparlo.sdf-wal", "frames", 0666u},
                                        std::tuple{"Sparlo.sdf-shm", "", 0666u}, std::tuple{"mine", "root's", 0644u}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::lstat((statistics + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(testing_support::ReadFile(statistics + "/" + name), text);
  }
  EXPECT_EQ(testing_support::ReadFile(root / "elsewhere"), "index");
  for (const std::string& line :
       {database + " (made by nobody) is root's now, with every row\n",
        database + "-shm was removed, not followed (it belongs to nobody and has another name too (a hard link)), and made again\n",
        statistics + "/x (a file that nobody made) was removed, not followed: only root makes names beside the statistics database\n"})
    EXPECT_NE(said.find(line), std::string::npos) << line << said;
  EXPECT_EQ(said.find("journal"), std::string::npos) << said;
  EXPECT_EQ(said.find("building"), std::string::npos) << said;
}

}  // namespace
