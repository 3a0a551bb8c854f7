/*
 * Tests the step-driven execution component. CStepper supplies the steps and runs an optional
 * callback in each one, and CRecorder turns every listener notification into a token in one
 * string, so a whole run's event order can be checked with one comparison. The tests cover return
 * codes and final states, abort passing down the ownership tree, status passing up to the parent,
 * re-entrant calls, and how Options changes what happens to an exception thrown inside a step.
 */
#include "framework6/rtl/execution.h"

#include <gtest/gtest.h>

#include <functional>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/string_list.h"

using namespace fw6;

namespace {

// Runs `steps` steps, each calling the work given.
class CStepper : public CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CStepper, CExecutableComponent)
 public:
  using CExecutableComponent::CExecutableComponent;
  // The component never resets this count: after a run it stays at zero, so every test sets it
  // again before the next Execute.
  int steps = 1;
  std::function<void(CStepper&)> work;

 protected:
  bool HasNextStep() override { return steps > 0; }
  void ExecuteStep() override {
    // The count drops before work runs, so a step whose work throws has still been used up.
    --steps;
    if (work) work(*this);
  }
};

// Finish adds no trailing space, which is why every expected log ends in "finish".
class CRecorder : public CInterfacedObject, public virtual IExecuteListener {
 public:
  std::string log;
  void Start(CExecutableComponent*) override { log += "start "; }
  void Step(CExecutableComponent*) override { log += "step "; }
  void Finish(CExecutableComponent*) override { log += "finish"; }
  void Status(CExecutableComponent*, const std::string& t) override { log += "status:" + t + " "; }
  void Progress(CExecutableComponent*, std::int32_t p, std::int32_t t) override {
    log += "progress:" + std::to_string(p) + "/" + std::to_string(t) + " ";
  }
  void Output(CExecutableComponent*, const std::string& t) override { log += "output:" + t + " "; }
  void Error(CExecutableComponent*, const std::string&, std::int32_t c) override { log += "error:" + std::to_string(c) + " "; }
  void Abort(CExecutableComponent*) override { log += "abort "; }
  void Done(CExecutableComponent*) override { log += "done "; }
};

}  // namespace

class ExecutionTest : public fw6_testing::FrameworkTest {};

TEST_F(ExecutionTest, RunsToDoneOrEndsWithTheErrorsCode) {
  TOwned<CRecorder> listener(New<CRecorder>());
  TOwned<CStepper> c(New<CStepper>(nullptr));
  c->AddListener(listener.get());
  c->steps = 2;
  c->work = [](CStepper& s) { s.ShowProgress(1, 2); };
  // Execute returns 0 when no step reported an error.
  EXPECT_EQ(c->Execute(), 0);
  EXPECT_EQ(c->State(), esDone);
  EXPECT_TRUE(c->IsSucceeded());
  // Each step's progress report comes before its Step notification, and Done comes before Finish.
  EXPECT_EQ(listener->log, "start progress:1/2 step progress:1/2 step done finish");

  listener->log.clear();
  TOwned<CStringList> out(New<CStringList>());
  // The error text only reaches a list once OutputStrings points at one, so it is set here before
  // the failing run.
  c->OutputStrings = out.get();
  c->steps = 1;
  c->work = [](CStepper& s) { s.NotifyError(&s, "broken", 42); };
  // The code passed to NotifyError, 42, becomes Execute's return value.
  EXPECT_EQ(c->Execute(), 42);
  EXPECT_EQ(c->State(), esFinishedWithErrors);
  // The run that reported an error sends no Done notification.
  EXPECT_EQ(listener->log, "start error:42 step finish");
  EXPECT_EQ(out->Get(0), "[Error(42)] broken");
  c->RemoveListener(listener.get());
}

// Both child and grandchild are created with an owner, so freeing parent through TOwned frees the
// whole tree. The test checks that Abort passes down two levels and that ShowStatus passes up only
// while PropagateToParent is true.
TEST_F(ExecutionTest, AbortReachesChildrenAndStatusReachesTheParent) {
  TOwned<CStepper> parent(New<CStepper>(nullptr));
  CStepper* child = New<CStepper>(parent.get());  // owned by the parent
  CStepper* grandchild = New<CStepper>(child);
  EXPECT_EQ(child->ParentExecutable(), parent.get());
  CExecutableComponent* statusSender = nullptr;
  parent->OnStatus = [&](CExecutableComponent* sender, const std::string&) { statusSender = sender; };
  child->ShowStatus("working");
  // The parent's handler receives the child that raised the status, not the parent itself.
  EXPECT_EQ(statusSender, child);
  child->PropagateToParent = false;
  statusSender = nullptr;
  child->ShowStatus("quiet");
  EXPECT_EQ(statusSender, nullptr);

  parent->Abort();
  EXPECT_TRUE(child->IsAborted());
  EXPECT_TRUE(grandchild->IsAborted());
  // Done leaves an aborted component aborted.
  child->NotifyDone(child);
  EXPECT_TRUE(child->IsAborted());
  // A child freed first leaves its parent's list.
  Free(grandchild);
  // Freeing a child directly must take it out of its owner's Children list before the owner is
  // freed.
  EXPECT_TRUE(child->Children().empty());
}

TEST_F(ExecutionTest, ReentrantExecuteIsBusyAndExceptionsFollowTheOptions) {
  TOwned<CStepper> c(New<CStepper>(nullptr));
  bool busy = false;
  // OnStep fires while the outer Execute is still running, so this inner call finds the component
  // busy.
  c->OnStep = [&](CExecutableComponent* s) {
    try {
      s->Execute();
    } catch (const CExecuteException& e) {
      busy = e.Message() == "System is busy.";
    }
  };
  // The outer run ends normally because the busy exception is caught inside the handler.
  c->Execute();
  EXPECT_TRUE(busy);
  c->OnStep = nullptr;

  TOwned<CStringList> out(New<CStringList>());
  c->OutputStrings = out.get();
  // This assignment replaces any earlier option value rather than adding to it.
  c->Options = eoOutputException;
  c->steps = 1;
  c->work = [](CStepper&) { throw CIOException("disk gone"); };
  std::size_t linesWhenFinished = 0;
  // The line count taken at Finish time shows that the exception's line is written to
  // OutputStrings before Finish is sent.
  c->OnFinish = [&](CExecutableComponent*) { linesWhenFinished = std::size_t(out->Count()); };
  EXPECT_THROW(c->Execute(), CIOException);
  EXPECT_EQ(linesWhenFinished, 1u);
  EXPECT_EQ(out->Get(0), "CIOException: disk gone");
  // After a rethrown exception the component is back in esIdle rather than in a failed state.
  EXPECT_EQ(c->State(), esIdle);

  // work still throws CIOException, but with eoLogException the caller receives EAbort and the
  // message goes to the session log.
  c->Options = eoLogException;
  c->steps = 1;
  EXPECT_THROW(c->Execute(), delphi::EAbort);
  EXPECT_NE(Log().find("] disk gone"), std::string::npos);

  c->steps = 1;
  c->work = [](CStepper&) { delphi::Abort(); };
  EXPECT_THROW(c->Execute(), delphi::EAbort);
  // An Abort raised by the work leaves esAborted, unlike the IO error above, which returned to
  // esIdle.
  EXPECT_EQ(c->State(), esAborted);
}
