/*
 * Tests CSystem and its file service against the test's root folder. It covers GUID creation and
 * formatting, interlocked counters, the standard folders and path joining, checks on writable
 * paths and temporary files. It also covers the rules FindFile and FindFileInFolders use to locate
 * a file. Settings the service reads, such as the Windows version in the registry and the template
 * folder in the properties, are written before the call that depends on them. Temporary files are
 * removed when Shutdown ends the service.
 */
#include "framework6/rtl/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/properties.h"
#include "platform/file.h"
#include "platform/system.h"
#include "testing/registry_values.h"

using namespace fw6;

class SystemTest : public fw6_testing::FrameworkTest {};

TEST_F(SystemTest, GuidsAndCounters) {
  const std::string a = CSystem::NewGuidString(), b = CSystem::NewGuidString();
  EXPECT_NE(a, b);
  // A new GUID is uppercase hex in braces, with 4 as the version digit and 8, 9, A or B starting
  // the fourth group.
  EXPECT_TRUE(std::regex_match(a, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")));
  // Parsing a GUID string and formatting it again gives the same text.
  EXPECT_EQ(CSystem::GuidToString(GuidOf("{3DDAE701-0E33-11D4-92BD-00105A1FF090}")),
            "{3DDAE701-0E33-11D4-92BD-00105A1FF090}");
  std::int32_t counter = 0;
  // Both calls return the counter's new value.
  EXPECT_EQ(CSystem::InterlockedIncrement(counter), 1);
  EXPECT_EQ(CSystem::InterlockedDecrement(counter), 0);
  EXPECT_FALSE(CSystem::UserName().empty());
}

TEST_F(SystemTest, FoldersLieInTheMachineRootWithOneSeparator) {
  CAbstractFileService* files = CSystem::FileService();
  for (const std::string& folder : {files->UserAppDataFolder(), files->UserDataFolder(), files->CommonAppDataFolder(),
                                    files->GetCommonDataFolder(), files->TempFolder()}) {
    // Each folder lies inside the test's root and ends in one '/', never two.
    EXPECT_EQ(folder.rfind(root.Path() + "/", 0), 0u) << folder;
    EXPECT_EQ(folder.back(), '/');
    EXPECT_NE(folder[folder.size() - 2], '/') << folder;
  }
  // JoinPath keeps a trailing separator of either kind, adds '/' when there is none, and with an
  // empty folder returns the name alone.
  EXPECT_EQ(files->JoinPath("C:/A/", "b"), "C:/A/b");
  EXPECT_EQ(files->JoinPath("C:\\A\\", "b"), "C:\\A\\b");
  EXPECT_EQ(files->JoinPath("C:/A", "b"), "C:/A/b");
  EXPECT_EQ(files->JoinPath("", "b"), "b");
  // A space makes a file name invalid; an underscore does not.
  EXPECT_FALSE(CAbstractFileService::IsValidFileName("my file"));
  EXPECT_TRUE(CAbstractFileService::IsValidFileName("my_file"));
  // The ini file sits directly in the application folder.
  EXPECT_EQ(files->AppIniFileName(), files->GetApplicationFolder() + "_fw6_rtl_tests.ini");
  EXPECT_EQ(files->ApplicationVersionInfo()->FileVersion()->ToString(), "6.1.0.3");
}

TEST_F(SystemTest, WritablePathsAndFolders) {
  CAbstractFileService* files = CSystem::FileService();
  // 260 characters is the longest accepted path; 261 raises with the path in the message.
  EXPECT_NO_THROW(files->CheckWritablePath(std::string(260, 'a')));
  try {
    files->CheckWritablePath(std::string(261, 'a'));
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Path name '" + std::string(261, 'a') + "'is too long.");
  }
  try {
    // A path under the Windows folder inside the root is refused.
    files->CheckWritablePath(root / "Windows/data.txt");
    FAIL();
  } catch (const CIOException& e) {
    EXPECT_EQ(e.Message(), "Cannot save user-created data to Windows system folder.");
  }
  // Before Windows 2000 the Windows folder is not guarded.
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                     "CurrentVersion", "4.0");
  EXPECT_NO_THROW(files->CheckWritablePath(root / "Windows/data.txt"));

  const std::string deep = root / "a/b/c";
  // ForceFolder creates every missing level and returns the folder with a trailing '/'.
  EXPECT_EQ(files->ForceFolder(deep), deep + "/");
  EXPECT_TRUE(files->DirectoryExists(deep));
  testing_support::WriteFile(root / "blocker", "x");
  // A file where a folder is needed makes ForceDirectories raise; CopyFile raises when the source
  // does not exist.
  EXPECT_THROW(files->ForceDirectories(root / "blocker/sub"), CIOException);
  EXPECT_THROW(files->CopyFile(root / "missing", root / "copy", true), CIOException);
  testing_support::WriteFile(root / "sig.bin", "VOSK....");
  // The signature check compares the file's first bytes with the given text; a file that does not
  // exist gives false, not an error.
  EXPECT_TRUE(files->ValidateFileSignature(root / "sig.bin", "VOSK"));
  EXPECT_FALSE(files->ValidateFileSignature(root / "sig.bin", "WOQR"));
  EXPECT_FALSE(files->ValidateFileSignature(root / "missing", "VOSK"));
}

TEST_F(SystemTest, TemporaryFilesAreDistinctAndGoWithTheService) {
  auto* files = dynamic_cast<CWinFileService*>(CSystem::FileService());
  // Each call makes a new name; both lie in the temp folder and start with '$'.
  const std::string a = files->TempFileName(files->NewTempFileName());
  const std::string b = files->TempFileName(files->NewTempFileName());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(files->TempFolder() + "$", 0), 0u);
  EXPECT_FALSE(testing_support::ReadFile(a) != "");
  // Shutdown ends the service, and both temporary files are removed with it, so their attributes
  // can no longer be read.
  Shutdown();
  EXPECT_EQ(win::GetFileAttributesA(a.c_str()), win::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(win::GetFileAttributesA(b.c_str()), win::INVALID_FILE_ATTRIBUTES);
}

TEST_F(SystemTest, FindFileSearchesTheProgramsFoldersNotTheCurrentOne) {
  CAbstractFileService* files = CSystem::FileService();
  // The template folder comes from the System section's DefaultTemplateDir property, so it must be
  // set before FindFile runs.
  CSystem::Properties()->WriteString("System", "DefaultTemplateDir", root / "templates");
  testing_support::WriteFile(root / "templates/only.tpl", "t");
  testing_support::WriteFile(files->UserDataFolder() + "both.tpl", "user");
  testing_support::WriteFile(root / "templates/both.tpl", "template");
  std::string name = "only.tpl";
  // A bare name found in a search folder is replaced by its full path.
  ASSERT_TRUE(files->FindFile(name));
  EXPECT_EQ(name, root / "templates/only.tpl");
  name = "both.tpl";  // the templates folder comes before the user's data
  ASSERT_TRUE(files->FindFile(name));
  EXPECT_EQ(name, root / "templates/both.tpl");
  // A file in the current folder does not count.
  testing_support::WriteFile(root / "cwd/planted.tpl", "x");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root / "cwd");
  name = "planted.tpl";
  // The current folder is not searched, and a name that is not found is left unchanged.
  EXPECT_FALSE(files->FindFile(name));
  EXPECT_EQ(name, "planted.tpl");
  std::filesystem::current_path(previous);
  // A full path is found as given.
  name = root / "cwd/planted.tpl";
  EXPECT_TRUE(files->FindFile(name));
}

TEST_F(SystemTest, FindFileInFoldersTakesTheFirstFolderAndSaveTextToFileWritesLines) {
  CAbstractFileService* files = CSystem::FileService();
  testing_support::WriteFile(root / "b/x.htm", "b");
  testing_support::WriteFile(root / "c/x.htm", "c");
  std::string name = "x.htm";
  // The folders are tried in list order, so c wins over b, and a, which has no such file, is
  // passed over.
  ASSERT_TRUE(files->FindFileInFolders(name, {root / "a", root / "c", root / "b"}));
  EXPECT_EQ(name, root / "c/x.htm");
  name = "x.htm";
  EXPECT_FALSE(files->FindFileInFolders(name, {root / "a"}));
  name = "";
  // An empty name finds nothing, and a name with a folder part is not looked up in the listed
  // folders.
  EXPECT_FALSE(files->FindFileInFolders(name, {root / "b"}));
  name = root / "a/x.htm";  // a folder part: only the name as given
  EXPECT_FALSE(files->FindFileInFolders(name, {root / "b"}));

  // SaveTextToFile writes each line ending as CR LF and ends the last line with one too.
  files->SaveTextToFile(root / "c/x.htm", "one\ntwo\r\nthree");
  EXPECT_EQ(testing_support::ReadFile(root / "c/x.htm"), "one\r\ntwo\r\nthree\r\n");
}
