/*
 * Tests the trace facility against a fake OS whose module path lies under the fixture's root, so
 * the log goes to bin/app.log beside that module. TearDown switches tracing off and shuts it down
 * after every test, so neither the enabled flag nor a listener carries into the next test. The
 * tests cover tracing while switched off, line formatting, the memory report written at shutdown
 * and the assertion helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_os.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/memory_service.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/version.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

class TraceTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    os.moduleFileName = root / "bin/app";
    // The log is written beside the module, so its directory has to exist before tracing is
    // switched on.
    std::filesystem::create_directories(root / "bin");
  }
  void TearDown() override {
    CTrace::SetEnabled(false);
    CTrace::Shutdown();
  }
  std::string LogFile() const { return root / "bin/app.log"; }

  testing::FakeOs os;
};

TEST_F(TraceTest, SwitchedOffWritesNothingAndMakesNoListener) {
  CTrace::WriteLine("hello", "cat");
  EXPECT_TRUE(CTrace::Listeners().empty());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(TraceTest, LinesWithCategoriesGoBesideTheModule) {
  CTrace::SetEnabled(true);
  CTrace::WriteLine("first", "A");
  CTrace::WriteLine("second", "B");
  CTrace::WriteLine("plain");
  CTrace::WriteObject(nullptr);
  TOwned<CString> s(New<CString>("text"));
  CTrace::WriteObject(s.get(), "obj");
  // Every line ends in CRLF. A category follows the text in parentheses, and a null object is
  // written as "null".
  EXPECT_EQ(testing_support::ReadFile(LogFile()), "first (A)\r\nsecond (B)\r\nplain\r\nnull\r\ntext (obj)\r\n");
}

TEST_F(TraceTest, ShutdownWritesTheMemoryGuardReport) {
  CMemoryService::Clear();
  CTrace::SetEnabled(true);
  auto* leaked = New<CObject>();
  CTrace::Shutdown();
  const std::string log = testing_support::ReadFile(LogFile());
  // rfind with position 0 checks only the start: the log must begin with a line break and then a
  // bracketed "[@" header.
  EXPECT_EQ(log.rfind("\r\n[@", 0), 0u);
  EXPECT_NE(log.find("] [Memory guard]\r\n" + CMemoryService::ObjectKey(leaked) + "\r\n"), std::string::npos);
  // leaked is freed only after Shutdown, so it is still live when the memory report is written.
  Free(leaked);
}

TEST_F(TraceTest, AssertionRoutines) {
  EXPECT_NO_THROW(CTrace::Assert(true, "x"));
  try {
    CTrace::AssertAssigned(nullptr);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Null pointer!");
  }
  TOwned<CString> s(New<CString>());
  try {
    CTrace::AssertInherits(CVersion::ClassType(), s.get());
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Could not compare object of type 'CVersion' to object of type 'CString'");
  }
}

}  // namespace
}  // namespace fw7
