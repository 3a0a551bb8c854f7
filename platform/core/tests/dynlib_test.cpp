#include "platform/dynlib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using testing_support::BinPath;

namespace {

TEST(Dynlib, WindowsLibraryNamesMapToSharedObjects) {
  const std::pair<const char*, const char*> cases[] = {
      {"MirleLite.dll", "libMirleLite.so"}, {"WendLib.DLL", "libWendLib.so"},
      {"WendLib", "libWendLib.so"},         {"libWendLib.so", "libWendLib.so"},
      {"libc.so.6", "libc.so.6"},           {"/opt/x/MirleLite.dll", "/opt/x/libMirleLite.so"},
      {"dir.dll/Name", "dir.dll/libName.so"}};
  for (const auto& [windows, linux] : cases) EXPECT_EQ(LibraryFileName(windows), linux) << windows;
}

TEST(Dynlib, LoadsByPathOrNameFindsExportsAndKnowsItsFile) {
  const std::string path = std::filesystem::canonical(BinPath("libDynlibSample.so")).string();
  HMODULE byPath = LoadLibraryA(BinPath("DynlibSample.dll").c_str());
  ASSERT_NE(byPath, nullptr) << GetLastError();
  HMODULE byName = LoadLibraryA("DynlibSample");
  ASSERT_NE(byName, nullptr) << GetLastError();
  EXPECT_EQ(byName, byPath);

  auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(byPath, "DynlibSampleAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(byPath, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(byPath, "malloc"), nullptr);  // the C library's, not this module's
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  char name[4096];
  EXPECT_EQ(GetModuleFileNameA(byPath, name, sizeof name), path.size());
  EXPECT_EQ(name, path);
  // Cut to the buffer, as Windows does.
  EXPECT_EQ(GetModuleFileNameA(byPath, name, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(name), path.substr(0, 4));

  auto ownAddress = reinterpret_cast<const void* (*)()>(GetProcAddress(byPath, "DynlibSampleOwnAddress"));
  ASSERT_NE(ownAddress, nullptr);
  EXPECT_EQ(ModuleFromAddress(ownAddress()), byPath);

  EXPECT_TRUE(FreeLibrary(byName));
  EXPECT_TRUE(FreeLibrary(byPath));
  EXPECT_FALSE(FreeLibrary(byPath));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Dynlib, TheProgramItselfIsAModule) {
  char name[4096];
  DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(name, length), std::filesystem::canonical("/proc/self/exe").string());
  static int local;
  HMODULE program = ModuleFromAddress(&local);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetModuleFileNameA(program, name, sizeof name), length);
}

TEST(Dynlib, LoadFailuresSayWhy) {
  testing_support::TempMachineRoot root;
  EXPECT_EQ(LoadLibraryA("NoSuchLibraryAnywhere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA((root / "missing/Library.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  testing_support::WriteFile(root / "libBroken.so", "not a library");
  EXPECT_EQ(LoadLibraryA((root / "Broken.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

}  // namespace
