/*
 * Tests the run cycle of executable components through CWork, whose DoExecute calls a function
 * each test supplies. The fixture sends every event handler into events in the order fired, and
 * error lines collect in messages. The tests cover error counting, progress capping and forwarding
 * to the parent, the two kinds of abort, exceptions turned into messages, refusal to run again
 * from inside a run, and the order in which listeners hear each step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/execution.h"
#include "framework7/rtl/string_list.h"

namespace fw7 {
namespace {

class CWork : public CExecutableComponent {
 public:
  explicit CWork(TComponent* owner) : CExecutableComponent(owner) {}
  std::function<void(CWork&)> work;

 protected:
  void DoExecute() override {
    // A test with no work runs an empty execution.
    if (work) work(*this);
  }
};

class ExecutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.reset(New<CWork>(nullptr));
    c->Messages = messages.get();
    c->OnCompleted = [this](CExecutableComponent*) { events.push_back("completed"); };
    c->OnAborted = [this](CExecutableComponent*) { events.push_back("aborted"); };
    c->OnAfterExecute = [this](CExecutableComponent*) { events.push_back("after"); };
    c->OnMessage = [this](CExecutableComponent*, const std::string& m) { events.push_back("message " + m); };
  }
  TOwned<CWork> c;
  TOwned<CStringList> messages{New<CStringList>()};
  std::vector<std::string> events;
};

TEST_F(ExecutionTest, ErrorsCountSetResultAndWriteTheirLines) {
  c->work = [](CWork& w) {
    w.NotifyError("first", 3);
    w.NotifyError("second", 0);
  };
  EXPECT_EQ(c->Execute(), 0);
  // Each NotifyError counts. Code 3 writes "[Error(3)]" and code 0 writes a bare "[Error]".
  EXPECT_EQ(c->ErrorCount(), 2);
  EXPECT_EQ(c->Result(), 0);
  EXPECT_TRUE(c->IsCompleted());
  // The run completes, but errors mean it did not succeed.
  EXPECT_FALSE(c->IsSucceeded());
  EXPECT_EQ(messages->Text(), "[Error(3)] first\r\n[Error] second\r\n");
}

TEST_F(ExecutionTest, ProgressIsCappedAtItsMaximumAndReachesTheParent) {
  TOwned<CWork> parent(New<CWork>(nullptr));
  std::vector<int> seen;
  parent->OnProgress = [&](CExecutableComponent*, std::int32_t p, std::int32_t) { seen.push_back(p); };
  c->SetParentExecutable(parent.get());
  c->OnProgress = [&](CExecutableComponent*, std::int32_t p, std::int32_t) { seen.push_back(p); };
  // A progress of 12 against a maximum of 10 is capped at 10, and both the component's handler and
  // its parent's see 10.
  c->NotifyProgress(12, 10);
  EXPECT_EQ(seen, (std::vector<int>{10, 10}));
}

TEST_F(ExecutionTest, AbortDuringTheRunLeavesItAbortedWithoutCompletion) {
  c->work = [](CWork& w) { w.Abort(); };
  c->Execute();
  EXPECT_TRUE(c->IsAborted());
  EXPECT_FALSE(c->IsSucceeded());
  // Abort inside the run skips completion: aborted, then after.
  EXPECT_EQ(events, (std::vector<std::string>{"aborted", "after"}));
}

TEST_F(ExecutionTest, SilentAbortFromInsideAbortsQuietly) {
  c->work = [](CWork&) { fw7::Abort(); };
  // The silent abort still leaves Execute as EAbort but marks the component aborted, with the same
  // events.
  EXPECT_THROW(c->Execute(), EAbort);
  EXPECT_TRUE(c->IsAborted());
  EXPECT_EQ(events, (std::vector<std::string>{"aborted", "after"}));
}

TEST_F(ExecutionTest, ExceptionsBecomeAMessageUnlessAskedNotTo) {
  c->work = [](CWork&) { throw CIOException("disk full"); };
  EXPECT_THROW(c->Execute(), CIOException);
  // Any other exception is rethrown after the state returns to Idle, and first becomes an
  // OnMessage text of the form "Class: message".
  EXPECT_EQ(c->State(), TExecuteState::Idle);
  EXPECT_EQ(events, (std::vector<std::string>{"message CIOException: disk full", "after"}));
  events.clear();
  // With NoExceptionMessage set, only the after event fires before the rethrow.
  c->Options |= CExecutableComponent::NoExceptionMessage;
  EXPECT_THROW(c->Execute(), CIOException);
  EXPECT_EQ(events, (std::vector<std::string>{"after"}));
}

TEST_F(ExecutionTest, ExecuteFromItsOwnHandlerIsBusy) {
  // The status handler calls Execute while the first run is still going, and that second call is
  // refused as busy.
  c->OnStatus = [](CExecutableComponent* sender, const std::string&) { sender->Execute(); };
  c->work = [](CWork& w) { w.NotifyStatus("go"); };
  try {
    c->Execute();
    FAIL();
  } catch (const CExecuteException& e) {
    EXPECT_EQ(e.Message(), "System is busy.");
  }
}

class Listener : public IExecuteListener {
 public:
  std::vector<std::string> calls;
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  // Reference counting is a stub that always returns 1, since the listener lives on the stack.
  std::int32_t _AddRef() override { return 1; }
  std::int32_t _Release() override { return 1; }
  void BeforeExecute(CExecutableComponent*) override { calls.push_back("before"); }
  void AfterExecute(CExecutableComponent*) override { calls.push_back("after"); }
  void Status(CExecutableComponent*, const std::string& t) override { calls.push_back("status " + t); }
  void Progress(CExecutableComponent*, std::int32_t, std::int32_t) override { calls.push_back("progress"); }
  void Message(CExecutableComponent*, const std::string& t) override { calls.push_back("message " + t); }
  void Error(CExecutableComponent*, const std::string&, std::int32_t) override { calls.push_back("error"); }
  void Aborted(CExecutableComponent*) override { calls.push_back("aborted"); }
  void Completed(CExecutableComponent*) override { calls.push_back("completed"); }
};

TEST_F(ExecutionTest, ListenersHearEveryStepOnceInOrder) {
  Listener l;
  c->AddListener(&l);
  // Adding the same listener twice still delivers each step once.
  c->AddListener(&l);
  c->work = [](CWork& w) { w.NotifyStatus("s"); };
  c->Execute();
  // Removed before the listener goes out of scope, so the component keeps no pointer to it.
  c->RemoveListener(&l);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"before", "status s", "completed", "after"}));
}

}  // namespace
}  // namespace fw7
