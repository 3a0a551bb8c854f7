// sparlo-install on a fresh machine root, the whole road through the spooler,
// and --uninstall.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

class InstallTest : public testing_support::MachineRootTest {};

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

  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer"));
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

}  // namespace
