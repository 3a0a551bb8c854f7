// Operating-system answers a test controls: program path, special folders,
// machine registry strings and the shell's "open".
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework7/rtl/os_services.h"

namespace fw7::testing {

class FakeOs : public COsServices {
 public:
  // Constructing installs this fake as the active OS services and keeps whichever was active
  // before. The destructor puts that one back, so nested fakes unwind correctly only when
  // destroyed in reverse order of creation.
  FakeOs() { previous_ = SetOsServices(this); }
  ~FakeOs() override { SetOsServices(previous_); }

  std::string moduleFileName = "/tmp/app";
  std::map<int, std::string> folders;
  std::map<std::string, std::string> machineStrings;  // "key\value" -> text
  struct ShellCall {
    std::string verb, file, parameters;
    bool hidden;
  };
  std::vector<ShellCall> shellCalls;
  // Every ShellExecute call returns this value, so a test sets it to simulate the shell's answer.
  int shellResult = 42;

  std::string ModuleFileName() override { return moduleFileName; }
  // An unknown CSIDL returns false and leaves path untouched.
  bool GetFolderPath(int csidl, std::string& path) override {
    auto it = folders.find(csidl);
    if (it == folders.end()) return false;
    path = it->second;
    return true;
  }
  bool ReadMachineString(const std::string& key, const std::string& valueName, std::string& value) override {
    // Key and value name are joined by one backslash. For example, key "Software\X" with value
    // "Path" looks up "Software\X\Path".
    auto it = machineStrings.find(key + "\\" + valueName);
    if (it == machineStrings.end()) return false;
    value = it->second;
    return true;
  }
  int ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                   bool hidden) override {
    // Each call is recorded in order, repeats included, so a test can check verb, file, parameters
    // and the hidden flag afterwards.
    shellCalls.push_back({verb, file, parameters, hidden});
    return shellResult;
  }

 private:
  COsServices* previous_;
};

}  // namespace fw7::testing
