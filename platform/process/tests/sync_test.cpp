/*
 * Tests the Windows-style synchronization calls: mutexes, events, interlocked counters and
 * critical sections. Unnamed objects are checked across threads of this process, mostly through
 * OnOtherThread, which runs a callable on a thread and returns its result as the exit code. Named
 * mutexes are checked across processes through the NamedMutex fixture on a temporary machine root.
 * Its Start launches the process_test_child helper on pipes, and a Holder reads the helper's lines
 * until Finish closes its input and collects its exit code. The last named tests reach the files
 * that back global mutexes under the root's sync/global folder.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/linux_account.h"
#include "platform/process.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

// Runs `body` on a thread of its own and returns the thread's exit code.
template <class Body>
DWORD OnOtherThread(Body body) {
  struct Call {
    // Call::Run adapts the callable to the thread-start signature; body stays on this frame, which
    // outlives the thread because of the infinite wait below.
    static DWORD Run(LPVOID p) { return (*static_cast<Body*>(p))(); }
  };
  HANDLE thread = CreateThread(nullptr, 0, Call::Run, &body, 0, nullptr);
  EXPECT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  // The exit code is whatever DWORD the body returned, so callers compare it with WAIT_* results
  // or their own codes.
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

// The mutex is created owned (count 1), then taken again with a zero wait (count 2); each owner's
// take must be matched by a release before another thread gets it.
TEST(Mutex, IsRecursiveAndOnlyItsOwnerReleasesIt) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // ERROR_SUCCESS shows a fresh object was made, not an existing one opened.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // taken twice now

  EXPECT_EQ(OnOtherThread([&]() -> DWORD {
              // The returns 1 and 2 mark which check failed and differ from the WAIT_TIMEOUT the
              // last line should give.
              if (ReleaseMutex(mutex)) return 1;
              if (GetLastError() != ERROR_NOT_OWNER) return 2;
              return WaitForSingleObject(mutex, 10);
            }),
            WAIT_TIMEOUT);

  // The first release drops the count from 2 to 1, so the other thread still cannot take it.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 10); }), WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The count is already 0 here, so a third release fails like a non-owner's.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  // The thread releases before it ends so the mutex is not left abandoned for the closing below.
  EXPECT_EQ(OnOtherThread([&]() -> DWORD {
              DWORD result = WaitForSingleObject(mutex, INFINITE);
              ReleaseMutex(mutex);
              return result;
            }),
            WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST(Mutex, AThreadThatEndsOwningItAbandonsIt) {
  // Created unowned so the other thread can take it and end without releasing it.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // The thread's handle is closed too: its ownership alone keeps the mutex.
  HANDLE second = DuplicateHandleSameProcess(mutex);
  EXPECT_EQ(OnOtherThread([&]() -> DWORD {
              DWORD result = WaitForSingleObject(second, INFINITE);
              CloseHandle(second);
              return result;
            }),
            WAIT_OBJECT_0);
  // WAIT_ABANDONED still makes this thread the owner, which is why the release follows.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);  // abandoned once only
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Event, AutoResetReleasesOneWaitManualResetStaysSet) {
  // automatic starts signalled (initial state TRUE), manual starts unset.
  HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // Auto-reset: the first zero wait consumes the signal, so the second times out.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  // A waiting thread is woken by SetEvent from another; the automatic event
  // was taken above and stays unset.
  HANDLE both[] = {automatic, manual};
  // The captureless lambda converts to a thread-start function; the waiter waits for either
  // handle, and only manual can wake it because automatic's signal was consumed.
  HANDLE waiter = CreateThread(
      nullptr, 0, [](LPVOID p) { return WaitForMultipleObjects(2, static_cast<HANDLE*>(p), FALSE, INFINITE); }, both, 0,
      nullptr);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(waiter, INFINITE), WAIT_OBJECT_0);
  DWORD result = 0;
  EXPECT_TRUE(GetExitCodeThread(waiter, &result));
  // WAIT_OBJECT_0 + 1 is index 1 in both, the manual event.
  EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
  CloseHandle(waiter);
  CloseHandle(automatic);
  CloseHandle(manual);
}

TEST(Event, NamedEventsAreSharedWithinTheProcess) {
  // The temporary machine root gives named objects a namespace of their own for this test.
  testing_support::TempMachineRoot root;
  HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "Job Ready");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Opening an existing name ignores the new reset mode and initial state and returns the same
  // handle.
  HANDLE second = CreateEventA(nullptr, FALSE, TRUE, "Job Ready");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(first, second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);  // the existing event's state stands
  EXPECT_TRUE(SetEvent(second));
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  // One namespace for every kind of named object.
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Job Ready"), nullptr);
  // A mutex cannot be made at an event's name; the call gives ERROR_INVALID_HANDLE, not
  // ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(first);
  CloseHandle(second);
  HANDLE fresh = CreateEventA(nullptr, TRUE, FALSE, "Job Ready");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(fresh);
}

// Fixture on a machine root of its own, so named mutexes start absent in each test.
class NamedMutex : public testing_support::MachineRootTest {
 protected:
  // Starts the helper on the mutex; its standard input keeps it running.
  struct Holder {
    PROCESS_INFORMATION info{};
    HANDLE input = nullptr, output = nullptr;
    // Reads one byte at a time up to a newline, which is dropped; at end of pipe or on error it
    // returns what it has, possibly empty.
    std::string Line() {
      std::string text;
      char c;
      DWORD read = 0;
      while (ReadFile(output, &c, 1, &read, nullptr) && read == 1 && c != '\n') text += c;
      return text;
    }
    // Closing input gives the helper end of input, which ends it; every handle is closed, so the
    // Holder cannot be used afterwards.
    DWORD Finish() {
      CloseHandle(input);
      EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
      DWORD code = 0;
      GetExitCodeProcess(info.hProcess, &code);
      CloseHandle(output);
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
      return code;
    }
  };

  // Each pipe's child end is inherited (bInheritHandles TRUE) and then closed here, so the child
  // alone holds them: its exit ends Line's reads, and closing holder.input ends its input.
  Holder Start(const std::vector<std::string>& arguments) {
    Holder holder;
    HANDLE childIn, childOut;
    EXPECT_TRUE(CreatePipe(&childIn, &holder.input, nullptr, 0));
    EXPECT_TRUE(CreatePipe(&holder.output, &childOut, nullptr, 0));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    // The helper's path comes first; JoinCommandLine builds the single command line CreateProcessA
    // takes.
    std::vector<std::string> all = {testing_support::BinPath("process_test_child")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::string line = JoinCommandLine(all);
    EXPECT_TRUE(
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &holder.info));
    CloseHandle(childIn);
    CloseHandle(childOut);
    return holder;
  }

  // What another process's zero wait on the mutex gives.
  std::string TryFromOtherProcess(const std::string& name) {
    // The try-mutex helper writes its wait result as a decimal number, compared with
    // std::to_string of the WAIT_* constants.
    Holder probe = Start({"try-mutex", name});
    std::string result = probe.Line();
    probe.Finish();
    return result;
  }
};

TEST_F(NamedMutex, ExcludesAnotherProcessUntilReleasedOrAbandoned) {
  struct Case {
    const char* ending;
    DWORD expected;
  };
  // The helper either releases the mutex before it ends (WAIT_OBJECT_0 here) or ends still holding
  // it (WAIT_ABANDONED).
  for (const Case& c : {Case{"release", WAIT_OBJECT_0}, Case{"keep", WAIT_ABANDONED}}) {
    const std::string name = std::string("Global\\Sparlo/Test:") + c.ending;
    Holder holder = Start({"hold-mutex", name, c.ending});
    // owned is the helper's line once it holds the mutex; reading it orders the rest after the
    // helper's take.
    EXPECT_EQ(holder.Line(), "owned");

    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 30), WAIT_TIMEOUT);  // initial ownership was not given

    // Finish lets the helper end, releasing or abandoning the mutex; exit code 0 is its success.
    EXPECT_EQ(holder.Finish(), 0u);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), c.expected) << c.ending;
    // This process now owns it, so another process's zero wait times out until the release.
    EXPECT_EQ(TryFromOtherProcess(name), std::to_string(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(TryFromOtherProcess(name), std::to_string(WAIT_OBJECT_0));
    CloseHandle(mutex);
  }
}

TEST_F(NamedMutex, ExistsWhileAnyProcessHasItOpen) {
  // With no process holding it open, the name does not exist and the open fails with
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Single Instance"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE mutex = CreateMutexA(nullptr, TRUE, "Single Instance");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE again = CreateMutexA(nullptr, FALSE, "Single Instance");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(again, mutex);  // one object per name in a process
  HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, "Single Instance");
  EXPECT_EQ(opened, mutex);
  // The owner's recursion count is now 2, matched by the two releases below.
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // the owner takes it again

  Holder second = Start({"hold-mutex", "Single Instance", "release"});
  // existed is the helper's line when the name was already there.
  EXPECT_EQ(second.Line(), "existed");
  EXPECT_EQ(second.Finish(), 0u);

  ReleaseMutex(mutex);
  ReleaseMutex(mutex);
  CloseHandle(opened);
  CloseHandle(again);
  // Three handles came back from the create, the second create and the open; all three are closed
  // before the name goes.
  CloseHandle(mutex);
  // Closed everywhere: the next one is new again.
  Holder third = Start({"hold-mutex", "Single Instance", "release"});
  EXPECT_EQ(third.Line(), "owned");
  EXPECT_EQ(third.Finish(), 0u);
}

TEST_F(NamedMutex, NamesArePerUserUnlessGlobal) {
  HANDLE mine = CreateMutexA(nullptr, TRUE, "PelnorConfig_Mutex");
  HANDLE shared = CreateMutexA(nullptr, FALSE, "Global\\Shared");
  HANDLE local = CreateMutexA(nullptr, FALSE, "Local\\PelnorConfig_Mutex");
  EXPECT_EQ(local, mine);  // "Local\\" is the user's own namespace
  // Changing SPARLO_USER moves unprefixed names to jane's namespace; the probe below inherits it
  // and so sees jane's mutex.
  setenv("SPARLO_USER", "jane", 1);
  HANDLE janes = CreateMutexA(nullptr, TRUE, "PelnorConfig_Mutex");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_NE(janes, mine);
  EXPECT_EQ(TryFromOtherProcess("PelnorConfig_Mutex"), std::to_string(WAIT_TIMEOUT));  // jane's, held here
  HANDLE sharedAgain = CreateMutexA(nullptr, FALSE, "Global\\Shared");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(sharedAgain, shared);
  setenv("SPARLO_USER", "tester", 1);
  for (HANDLE h : {mine, shared, local, janes, sharedAgain}) CloseHandle(h);
}

TEST_F(NamedMutex, AWaitForAllThatTimesOutLeavesItFree) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "WaitAll");
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {mutex, event};
  // Wait-all gets nothing unless all are signalled, so the timeout leaves the mutex untaken for
  // the probe.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
  EXPECT_EQ(TryFromOtherProcess("WaitAll"), std::to_string(WAIT_OBJECT_0));
  SetEvent(event);
  // Now both are signalled, so the mutex is taken and the probe times out until the release.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(TryFromOtherProcess("WaitAll"), std::to_string(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(event);
  CloseHandle(mutex);
}

// A global mutex's file is every user's: a lock someone holds on all of it
// for good (a shared one is enough) makes opening the mutex fail with
// ERROR_BUSY within seconds, where it would wait for ever.
TEST_F(NamedMutex, ALockHeldOnItsFileForGoodFailsTheOpeningInsteadOfWaitingForEver) {
  HANDLE made = CreateMutexA(nullptr, FALSE, "Global\\Held");
  ASSERT_NE(made, nullptr);
  // Creating and closing leaves the backing file in place for the lock below.
  CloseHandle(made);
  const int fd = ::open((root / "sync/global/Held.mutex").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // A zeroed flock covers the whole file (start 0, length 0 to its end); F_OFD_SETLK does not
  // block.
  struct flock all {};
  all.l_type = F_RDLCK;
  all.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &all), 0);

  std::promise<std::pair<HANDLE, DWORD>> opened;
  auto result = opened.get_future();
  // The opening runs on its own thread so the main thread can bound it at 60 seconds.
  std::thread opener([&opened] {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Global\\Held");
    opened.set_value({mutex, GetLastError()});
  });
  const bool ended = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  ::close(fd);  // lets an opening that waits go on
  // Joining only after the close keeps an opening that waits from hanging the test.
  opener.join();
  ASSERT_TRUE(ended) << "the opening waited for the lock";
  const auto [mutex, error] = result.get();
  EXPECT_EQ(mutex, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BUSY));
  if (mutex != nullptr) CloseHandle(mutex);
}

// Root's global mutex in a folder every user writes into (the installation
// for every user) is root's alone: what another user made at its name (a
// file of theirs, a link, root's file that every user could open and hold)
// is never used, but removed, never followed, and root's own file made.
TEST_F(NamedMutex, RootsGlobalMutexInAFolderEveryUserWritesIsRootsAlone) {
  const auto other = platform::LookUpAccount("nobody");
  if (::geteuid() != 0 || !other) GTEST_SKIP() << "needs root, and the account nobody";
  // The global folder is made world-writable with the sticky bit (01777), as for an installation
  // every user writes into.
  const std::string global = root / "sync/global";
  std::filesystem::create_directories(global);
  ASSERT_EQ(::chmod(global.c_str(), 01777), 0);
  const std::string elsewhere = testing_support::WriteFile(root / "elsewhere", "kept");
  for (const char* what : {"another user's file", "a link", "root's file every user opens"}) {
    SCOPED_TRACE(what);
    const std::string file = global + "/Squatted.mutex";
    // Clears the previous case's file so each case starts from its own squatted entry.
    std::filesystem::remove(file);
    if (std::string(what) == "a link") {
      std::filesystem::create_symlink(elsewhere, file);
    } else {
      testing_support::WriteFile(file, "");
      ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
      if (std::string(what) == "another user's file") ASSERT_EQ(::chown(file.c_str(), other->uid, other->gid), 0);
    }
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Global\\Squatted");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // a mutex of its own, not one another made
    struct stat st {};
    // lstat does not follow a link, so a link left in place would fail the regular-file check.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    // The file root makes is root's alone to open (0600).
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(TryFromOtherProcess("Global\\Squatted"), std::to_string(WAIT_TIMEOUT));  // root's other processes share it
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  // The link's target keeps its text, showing the link was never written through.
  EXPECT_EQ(testing_support::ReadFile(elsewhere), "kept");
}

// Each round adds 2 and removes 1, a net 1, so 4 threads of 20000 rounds end at 80000.
TEST(Interlocked, CountersAreAtomic) {
  volatile LONG counter = 0;
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<HANDLE> threads;
  struct Work {
    static DWORD Run(LPVOID p) {
      auto* value = static_cast<volatile LONG*>(p);
      for (int i = 0; i < kRounds; ++i) {
        InterlockedIncrement(value);
        InterlockedIncrement(value);
        InterlockedDecrement(value);
      }
      return 0;
    }
  };
  for (int i = 0; i < kThreads; ++i)
    threads.push_back(CreateThread(nullptr, 0, Work::Run, const_cast<LONG*>(&counter), 0, nullptr));
  EXPECT_EQ(WaitForMultipleObjects(kThreads, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  EXPECT_EQ(counter, kThreads * kRounds);

  // InterlockedExchange returns the old value, 80000.
  EXPECT_EQ(InterlockedExchange(&counter, 7), kThreads * kRounds);
  EXPECT_EQ(InterlockedCompareExchange(&counter, 9, 8), 7);  // no match: unchanged
  // The comparand 7 matches, so 9 is stored; the old 7 is still returned.
  EXPECT_EQ(InterlockedCompareExchange(&counter, 9, 7), 7);
  EXPECT_EQ(counter, 9);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  // Entered twice, left once: this thread still holds it, so the other thread blocks.
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LONG inside = 0;
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  struct Args {
    CRITICAL_SECTION* section;
    volatile LONG* inside;
    HANDLE done;
  } args{&section, &inside, done};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        EnterCriticalSection(a->section);
        InterlockedExchange(a->inside, 1);
        LeaveCriticalSection(a->section);
        SetEvent(a->done);
        return 0;
      },
      &args, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(done, 30), WAIT_TIMEOUT);  // still held by us
  EXPECT_EQ(inside, 0);
  // The final leave frees it, letting the other thread enter, set inside and signal.
  LeaveCriticalSection(&section);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(inside, 1);
  CloseHandle(thread);
  CloseHandle(done);
  DeleteCriticalSection(&section);
}

}  // namespace
