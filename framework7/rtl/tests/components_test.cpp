/*
 * Tests CComponentFactory's mapping from interface IDs to component classes, the freeing of
 * interfaced components when their last interface reference goes, and owners freeing what they
 * own. CSampleComponent counts live instances in liveSamples and takes an interface to itself
 * during construction. CSampleCounted differs only in being reference counted and in the value it
 * returns. CWithoutInterface is registered to check failure when the created class does not expose
 * ISample, and the fixture clears the factory after each test so registrations do not carry over.
 */
#include <gtest/gtest.h>

#include "framework7/rtl/classes.h"
#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"

namespace fw7 {
namespace {

class ISample : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{0A1B2C3D-0000-4000-8000-00000000AB01}");
  virtual int Value() = 0;
};

// Rises in each sample's constructor and falls in its destructor, so 0 means every sample was
// freed.
int liveSamples = 0;

// A non-counted component that hands itself out as an interface while it is
// being made.
class CSampleComponent : public CInterfacedComponent, public virtual ISample {
  FW7_COMPONENT_CLASS(CSampleComponent, CInterfacedComponent)

 public:
  explicit CSampleComponent(TComponent* owner) : CInterfacedComponent(owner) {
    ++liveSamples;
    IPtr<ISample> self(static_cast<ISample*>(this));  // AddRef and Release while constructing
  }
  ~CSampleComponent() override { --liveSamples; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == ISample::IID) return static_cast<ISample*>(this);
    return CInterfacedComponent::FindInterface(iid);
  }
  int Value() override { return 1; }
};

class CSampleCounted : public CSampleComponent {
  FW7_COMPONENT_CLASS(CSampleCounted, CSampleComponent)

 public:
  using CSampleComponent::CSampleComponent;
  // Reference counted, unlike its base class.
  bool IsRefCounted() const override { return true; }
  int Value() override { return 2; }
};

class CWithoutInterface : public CInterfacedComponent {
  FW7_COMPONENT_CLASS(CWithoutInterface, CInterfacedComponent)

 public:
  using CInterfacedComponent::CInterfacedComponent;
};

class ComponentFactoryTest : public ::testing::Test {
 protected:
  void TearDown() override { CComponentFactory::Clear(); }
};

TEST_F(ComponentFactoryTest, SecondRegistrationReplacesAndReturnsTheFirst) {
  EXPECT_EQ(CComponentFactory::Register(ISample::IID, CSampleComponent::ClassType()), nullptr);
  // Register returns the class it replaced, or nullptr for the first registration.
  EXPECT_EQ(CComponentFactory::Register(ISample::IID, CSampleCounted::ClassType()), &CSampleComponent::ClassType());
  IPtr<ISample> s = CComponentFactory::Create<ISample>(nullptr);
  // Create uses the latest registration, so the counted class answers 2.
  EXPECT_EQ(s->Value(), 2);
}

TEST_F(ComponentFactoryTest, ReleasingTheInterfaceFreesTheComponentAlsoWithAnOwner) {
  for (const TClass* cls : {&CSampleComponent::ClassType(), &CSampleCounted::ClassType()}) {
    CComponentFactory::Register(ISample::IID, *cls);
    TOwned<CComponent> owner(New<CComponent>(nullptr));
    IPtr<ISample> s = CComponentFactory::Create<ISample>(owner.get());
    EXPECT_EQ(liveSamples, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);
    // Dropping the only reference frees the component for both classes and removes it from its
    // owner.
    s.Reset();
    EXPECT_EQ(liveSamples, 0) << cls->Name();
    EXPECT_EQ(owner->ComponentCount(), 0);
  }
}

TEST_F(ComponentFactoryTest, AddRefDuringConstructionNeitherFreesNorCounts) {
  auto* c = New<CSampleComponent>(nullptr);
  EXPECT_EQ(liveSamples, 1);
  // The AddRef and Release made during construction leave the count at 1 and the object alive.
  EXPECT_EQ(c->RefCount(), 1);
  Free(c);
  EXPECT_EQ(liveSamples, 0);
}

TEST_F(ComponentFactoryTest, MissingRegistrationOrInterfaceRaisesAndLeaksNothing) {
  const std::string text = "Interface '{0A1B2C3D-0000-4000-8000-00000000AB01}' not found.";
  try {
    CComponentFactory::Create<ISample>(nullptr);
    FAIL();
  } catch (const CInterfaceNotFoundException& e) {
    EXPECT_EQ(e.Message(), text);
  }
  CComponentFactory::Register(ISample::IID, CWithoutInterface::ClassType());
  // The component made for a class without ISample must be freed before the exception escapes, so
  // the allocation count returns to its earlier value.
  const int before = CMemoryService::Count();
  try {
    CComponentFactory::Create<ISample>(nullptr);
    FAIL();
  } catch (const CInterfaceNotFoundException& e) {
    EXPECT_EQ(e.Message(), text);
  }
  EXPECT_EQ(CMemoryService::Count(), before);
}

TEST(Components, OwnerFreesWhatItOwns) {
  auto* owner = New<CComponent>(nullptr);
  // Both children are owned, so freeing the owner frees the sample too.
  New<CSampleComponent>(owner);
  New<CComponent>(owner);
  EXPECT_EQ(liveSamples, 1);
  Free(owner);
  EXPECT_EQ(liveSamples, 0);
}

TEST(Components, PersistentsDumpTheirPublishedProperties) {
  TOwned<CPersistent> p(New<CPersistent>());
  // A persistent with no published properties dumps as its class name and a line end.
  EXPECT_EQ(p->ToString(), "CPersistent\r\n");
  TOwned<CList> list(New<CList>());
  // A list accepts null items and counts them.
  list->Add(nullptr);
  EXPECT_EQ(list->Count(), 1);
}

}  // namespace
}  // namespace fw7
