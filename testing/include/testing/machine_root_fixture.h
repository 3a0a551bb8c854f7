// Every test runs in a machine root of its own, in a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Set while a private print service (cups_scheduler.h) runs in this process.
inline constexpr char kPrivatePrintServiceVariable[] = "SPARLO_TEST_PRINT_SERVICE";

// Creates a fresh machine root and points SPARLO_ROOT (and SPARLO_USER) at it
// for the life of the object; the user's XDG data and configuration folders
// (the desktop's launchers and log-in entries) lie inside it, in home/.
// Unless a private print service runs, CUPS_SERVER names one that is not
// there, so the machine's printers stay out; PAPERSIZE says the computer's
// paper is Letter. Removes the root afterwards and
// gives the variables back their values.
class TempMachineRoot {
 public:
  explicit TempMachineRoot(const std::string& user = "tester");
  ~TempMachineRoot();
  TempMachineRoot(const TempMachineRoot&) = delete;
  TempMachineRoot& operator=(const TempMachineRoot&) = delete;

  const std::string& Path() const { return path_; }
  // A path below the root.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
  // Sets a variable for the life of the object.
  void Override(const char* name, const std::string& value);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folder of the built programs and libraries (build/bin).
std::string BinFolder();
// A built program or library in build/bin.
std::string BinPath(const std::string& name);

// Writes a file (creating its folder); returns the path.
std::string WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);

class MachineRootTest : public ::testing::Test {
 protected:
  TempMachineRoot root;
};

}  // namespace testing_support
