#include "processor_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "install_steps.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace win;

namespace processor_test {

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value, DWORD type) {
  testing_support::SetRegistryString(root, key, name, value, type);
}

void SetNumber(HKEY root, const std::string& key, const char* name, DWORD value) {
  testing_support::SetRegistryNumber(root, key, name, value);
}

void InstallGhostscriptKey(const char* keyPath, const std::string& gsDll, const std::string& gsLib) {
  SetString(HKEY_LOCAL_MACHINE, keyPath, "GS_DLL", gsDll);
  SetString(HKEY_LOCAL_MACHINE, keyPath, "GS_LIB", gsLib);
}

void InstallDebianGhostscript() { setup::WriteGhostscriptKeys(); }

std::string InstallFakeGhostscript(const std::string& root) {
  std::string folder = root + "/fake-gs/";
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(testing_support::BinPath("processor_fake_gs"), folder + "gs");
  InstallGhostscriptKey(kGhostscriptKey, folder + "gs", "/nowhere");
  return folder;
}

namespace {

// The pieces of `text` between separators; a piece after the last one only
// when something follows it.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return pieces;
}

}  // namespace

std::vector<std::string> LogLines(const std::string& logFile) {
  std::vector<std::string> lines;
  // "MM/DD/YY HH:MM:SS " comes first.
  for (const auto& line : Split(testing_support::ReadFile(logFile), "\r\n"))
    lines.push_back(line.size() >= 18 ? line.substr(18) : line);
  return lines;
}

std::vector<std::string> RecordedArguments(const std::string& file) {
  return Split(testing_support::ReadFile(file), std::string(1, '\0'));
}

}  // namespace processor_test
