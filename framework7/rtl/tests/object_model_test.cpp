/*
 * Tests the object model: interface references on plain and reference-counted CInterfacedObject,
 * identity equality and display text, and the memory guard that records objects made with New and
 * raw blocks. It also covers the ordering of unit finalizers in CSystem, atomic-style counters,
 * GUID text, a re-entrant critical section and the case-insensitive default dictionary.
 * IsDisplayText checks the "<class>@<16 hex digits>" form shared by ToString and
 * CMemoryService::ObjectKey. Several tests rely on the guard's shared global state, so each frees
 * what it creates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework7/rtl/dictionary.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/system.h"

namespace fw7 {
namespace {

// "<class>@" and the full address in 16 upper-case hexadecimal digits.
bool IsDisplayText(const std::string& text, const std::string& cls) {
  // 17 is the '@' plus 16 digits. rfind at position 0 checks the "<class>@" prefix.
  if (text.size() != cls.size() + 17 || text.rfind(cls + "@", 0) != 0) return false;
  // Every character after the '@' must be an upper-case hexadecimal digit.
  return text.find_first_not_of("0123456789ABCDEF", cls.size() + 1) == std::string::npos;
}

// Opts into reference counting and sets the caller's flag on destruction, so a test can see when
// the last release frees it.
class CCounted : public CInterfacedObject {
  FW7_CLASS(CCounted, CInterfacedObject)

 public:
  explicit CCounted(bool* freed) : freed_(freed) {}
  ~CCounted() override { *freed_ = true; }

 protected:
  // Returning true lets the final interface release destroy the object.
  bool IsRefCounted() const override { return true; }

 private:
  bool* freed_;
};

TEST(ObjectModel, NonCountedObjectSurvivesInterfaceReleaseAndFreesCleanly) {
  auto* obj = New<CInterfacedObject>();
  {
    IPtr<IObject> ref = Supports<IObject>(obj);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetObject(), obj);
    // Holding the interface raises the count from 1 to 2. Leaving the scope drops it back to 1,
    // and a non-counted object is not destroyed by that release.
    EXPECT_EQ(obj->RefCount(), 2);
  }
  EXPECT_EQ(obj->RefCount(), 1);
  EXPECT_NO_THROW(Free(obj));
}

TEST(ObjectModel, FreeingWhileReferencedFailsWithTheClassName) {
  auto* obj = New<CInterfacedObject>();
  IPtr<IObject> ref = Supports<IObject>(obj);
  try {
    // Free while an interface is still held raises an assertion naming the class. After Reset
    // drops the reference, Free succeeds.
    Free(obj);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("Invalid object reference (CInterfacedObject)!"), std::string::npos);
  }
  ref.Reset();
  EXPECT_NO_THROW(Free(obj));
}

TEST(ObjectModel, CountedObjectIsFreedByItsLastRelease) {
  bool freed = false;
  IPtr<IObject> ref = Supports<IObject>(New<CCounted>(&freed));
  EXPECT_FALSE(freed);
  ref.Reset();
  EXPECT_TRUE(freed);
}

TEST(ObjectModel, EqualsIsIdentityAndToStringNamesClassAndAddress) {
  auto* a = New<CInterfacedObject>();
  auto* b = New<CInterfacedObject>();
  EXPECT_TRUE(a->Equals(a));
  EXPECT_FALSE(a->Equals(b));
  EXPECT_TRUE(IsDisplayText(a->ToString(), "CInterfacedObject")) << a->ToString();
  Free(a);
  Free(b);
}

TEST(MemoryGuard, ReportListsWhatIsAliveAndIsEmptyOnceFreed) {
  CMemoryService::Clear();
  // After Clear the report is empty. Otherwise it starts with a header line, then one line per
  // live object key and one "@address" line per block, each ended by CRLF.
  EXPECT_EQ(CMemoryService::GetReport(), "");
  auto* obj = New<CObject>();
  void* block = CMemoryService::GetMem(16);
  const std::string report = CMemoryService::GetReport();
  EXPECT_EQ(report.rfind("[Memory guard]\r\n", 0), 0u);
  EXPECT_NE(report.find(CMemoryService::ObjectKey(obj) + "\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n@" + AddressText(block) + "\r\n"), std::string::npos);
  EXPECT_TRUE(IsDisplayText(CMemoryService::ObjectKey(obj), "CObject"));
  Free(obj);
  CMemoryService::FreeMem(block);
  // FreeMem also sets the caller's pointer to null.
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(CMemoryService::GetReport(), "");
}

TEST(MemoryGuard, RegisteringTwiceRaisesAndUnknownUnregisterIsQuiet) {
  auto* obj = New<CObject>();
  // New already registered obj, so a second Register raises EListError.
  EXPECT_THROW(CMemoryService::Register(obj), EListError);
  Free(obj);
  CObject neverRegistered;  // made without New: no hook ran
  // Unregistering an object the guard never saw is ignored.
  EXPECT_NO_THROW(CMemoryService::Unregister(&neverRegistered));
}

TEST(MemoryGuard, ReallocatedBlockIsRecordedAtItsNewAddress) {
  void* block = CMemoryService::GetMem(8);
  // ReallocMem updates block itself, and the report lists the new address.
  CMemoryService::ReallocMem(block, 1 << 20);
  EXPECT_NE(CMemoryService::GetReport().find("@" + AddressText(block)), std::string::npos);
  CMemoryService::FreeMem(block);
  EXPECT_EQ(CMemoryService::Count(), 0);
}

class CRecordingFinalizer : public CAbstractUnitFinalizer {
 public:
  CRecordingFinalizer(std::vector<int>* calls, int id) : calls_(calls), id_(id) {}
  void Finalize() override { calls_->push_back(id_); }

 private:
  std::vector<int>* calls_;
  int id_;
};

// AddFinalizer ignores a second add of the same finalizer. RegisterFinalizer at index 0 puts front
// first, an index past the end appends, and a null finalizer is skipped, so four are added. The
// list becomes front, a, b, late, and FinalizeUnits runs it from last to first: 3, 2, 1, 0.
TEST(SystemClass, FinalizersRunInReverseWithTheFrontOneLast) {
  std::vector<int> calls;
  CRecordingFinalizer a(&calls, 1), b(&calls, 2), front(&calls, 0), late(&calls, 3);
  const int before = CSystem::FinalizerCount();
  CSystem::AddFinalizer(&a);
  CSystem::AddFinalizer(&b);
  CSystem::AddFinalizer(&a);  // already listed
  CSystem::RegisterFinalizer(0, &front);
  CSystem::RegisterFinalizer(1000, &late);  // beyond the end: appended
  CSystem::RegisterFinalizer(0, nullptr);
  EXPECT_EQ(CSystem::FinalizerCount(), before + 4);
  CSystem::FinalizeUnits();
  // The finalizers live on the stack, so they are removed from the global list before they go out
  // of scope.
  for (auto* f : {&a, &b, &front, &late}) CSystem::UnregisterFinalizer(f);
  EXPECT_EQ(calls, (std::vector<int>{3, 2, 1, 0}));
}

TEST(SystemClass, CountersGuidTextAndCriticalSection) {
  std::int32_t counter = 5;
  EXPECT_EQ(CSystem::Increment(counter), 6);
  EXPECT_EQ(CSystem::Decrement(counter), 5);
  EXPECT_EQ(CGuid::ToString(IObject::IID), "{3DDAE701-0E33-11D4-92BD-00105A1FF090}");
  auto* section = New<CCriticalSection>();
  // Leave without a prior Enter is tolerated. Entering twice and leaving twice shows the section
  // is re-entrant.
  section->Leave();  // nothing to leave yet
  section->Enter();
  section->Enter();
  section->Leave();
  section->Leave();
  Free(section);
}

TEST(Dictionary, CaseInsensitiveKeysAndMissingKeyErrors) {
  CDefaultDictionary d;
  d.Add("Alpha", 1);
  d.Put("BETA", 2);
  // Put on a key differing only in case replaces the value and keeps the stored spelling "BETA".
  // Add on an existing key raises.
  d.Put("beta", 3);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_TRUE(d.ContainsKey("ALPHA"));
  EXPECT_THROW(d.Add("alpha", 9), EListError);
  std::string key;
  // FindKey looks a key up by its value.
  EXPECT_TRUE(d.FindKey(3, key));
  EXPECT_EQ(key, "BETA");
  try {
    d.Remove("gamma");
    FAIL();
  } catch (const CNoSuchElementException& e) {
    EXPECT_EQ(e.Message(), "Element 'gamma' not found.");
  }
  CAbstractDictionary::Value v = 0;
  // RemoveIfPresent reports a missing key with false instead of throwing, and hands back the
  // removed value.
  EXPECT_FALSE(d.RemoveIfPresent("gamma", v));
  EXPECT_TRUE(d.RemoveIfPresent("Alpha", v));
  EXPECT_EQ(v, 1);
  d.Put("x", 3);
  // BETA and x both hold 3, and RemoveValue(3) removes both, leaving a count of 0.
  d.RemoveValue(3);
  EXPECT_EQ(d.Count(), 0);
  d.Put("only", 7);
  // GetText lists the keys, each followed by CRLF.
  EXPECT_EQ(d.GetText(), "only\r\n");
}

}  // namespace
}  // namespace fw7
