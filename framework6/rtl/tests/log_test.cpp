/*
 * Tests how event log entries are written, the file logger's options, file naming and error
 * handling, and the debug reference tracker that lists objects still alive at shutdown. Log()
 * reads the file set up by the fixture, so entries can be compared as text once the timestamps are
 * masked.
 */
#include "framework6/rtl/logger.h"

#include <gtest/gtest.h>

#include <regex>

#include "fw6_test_support.h"
#include "framework6/rtl/debug.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/system.h"

using namespace fw6;

class LogTest : public fw6_testing::FrameworkTest {};

TEST_F(LogTest, EventLogEntriesReadAsTheirKind) {
  CAbstractEventLog* log = CSystem::EventLog();
  // Only an error with a nonzero code shows "(code)": 0 and -1 both give a bare "[Error]",
  // warnings drop their code, and plain entries get no tag.
  log->Write("disk full", etError, 5, "Test");
  log->Write("careful", etWarning, 7, "Test");
  log->Write("gone", etError, 0, "Test");
  log->Write("lost", etError, -1, "Test");
  log->Write("plain", etPlain, 3, "Test");
  // Timestamps are replaced by "[@T]" so the comparison does not depend on the clock.
  const std::regex stamp(R"(\[@\d{1,2}/\d{1,2}/\d{2} \d{1,2}:\d{2}:\d{2} (am|pm)\])");
  const std::string text = std::regex_replace(Log(), stamp, "[@T]");
  EXPECT_EQ(text,
            "[@T][Error(5)] disk full\r\n[@T][Warning] careful\r\n[@T][Error] gone\r\n[@T][Error] lost\r\n[@T]plain\r\n");
}

TEST_F(LogTest, LoggerOptionsNameAndClear) {
  const std::string file = root / "own.log";
  TOwned<CFileLogger> logger(New<CFileLogger>(file));
  // loNoTimestamp removes the stamp and loThreadId adds "[Thread#n]".
  logger->Options = CAbstractLogger::loNoTimestamp | CAbstractLogger::loThreadId;
  logger->Log("x");
  EXPECT_TRUE(std::regex_match(testing_support::ReadFile(file), std::regex(R"(\[Thread#\d+\]x\r\n)")));
  // File names are compared without regard to case, so the first spelling is kept.
  logger->SetFileName(root / "OWN.LOG");  // the same name in other letters: kept
  EXPECT_EQ(logger->FileName(), file);
  logger->Clear();
  // Clearing a file that is already gone does not throw.
  logger->Clear();  // a missing file: nothing
  logger->Enabled = false;
  // This write is dropped while the logger is disabled.
  logger->Log("y");
  logger->Enabled = true;
  logger->SetFileName(root / "missing/folder/x.log");
  // A missing folder makes Log itself throw, unlike shutdown further down.
  EXPECT_THROW(logger->Log("z"), delphi::EInOutError);
  EXPECT_EQ(ModuleLogFile().substr(ModuleLogFile().size() - 4), ".log");
}

TEST_F(LogTest, CleanShutdownWritesNoListing) {
  TOwned<CString> s(New<CString>("kept"));
  s.reset();
  Shutdown();
  EXPECT_EQ(Log().find("-> Debug Reference Listing:"), std::string::npos);
}

// The expected listing uses the TObject base address in decimal, so the pointer is cast to
// TObject* before it is formatted.
TEST_F(LogTest, LeakedStringIsListedWithItsDecimalAddress) {
  CString* leaked = New<CString>("leak");
  Shutdown();
  const std::string log = Log();
  EXPECT_NE(log.find("[Warning] -> Debug Reference Listing:\r\nCString@" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(leaked))) + "\r\n"),
            std::string::npos)
      << log;
  delete leaked;  // the session is over: only the memory is left to release
}

// Even with a leaked object and a log path that cannot be written, Shutdown must not throw.
TEST_F(LogTest, UnwritableLogNeverRaisesAtExit) {
  CString* leaked = New<CString>("leak");
  CFileEventLog::SetLogFileName(root / "no/such/folder/app.log");
  EXPECT_NO_THROW(Shutdown());
  delete leaked;
}

TEST_F(LogTest, TrackerListsInAddressOrderOnce) {
  TOwned<CDebugRefList> list(New<CDebugRefList>());
  int a = 0, b = 0;
  // The order of a and b on the stack is not fixed, so the lower address is worked out at run
  // time.
  const void* low = &a < &b ? static_cast<const void*>(&a) : &b;
  const void* high = &a < &b ? static_cast<const void*>(&b) : &a;
  EXPECT_TRUE(list->Add(high, "B"));
  EXPECT_TRUE(list->Add(low, "A"));
  // Adding an address already in the list returns false and adds nothing, and Remove of an unknown
  // address also returns false.
  EXPECT_FALSE(list->Add(low, "A"));
  EXPECT_FALSE(list->Remove(&list));
  // The listing is sorted by address, not by insertion order, and each entry appears once.
  EXPECT_EQ(list->Listing(), "-> Debug Reference Listing:\r\nA@" + std::to_string(reinterpret_cast<std::uintptr_t>(low)) +
                                 "\r\nB@" + std::to_string(reinterpret_cast<std::uintptr_t>(high)) + "\r\n");
}
