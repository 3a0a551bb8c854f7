/*
 * Tests the framework object model. Covers exception messages and the ownership and
 * reference-count rules for freeing, including a component that takes a reference to itself while
 * being built. Also covers version parsing and comparison, binding interfaces and abstract classes
 * to implementing classes through CObjectManager, keyed singletons, and published properties read
 * and written as text. CGreeter answers IGreeter through FindInterface, the tool classes give an
 * abstract class two implementing classes, and CSample publishes properties through a property
 * table.
 */
#include "framework6/rtl/object.h"

#include <gtest/gtest.h>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/type_info.h"
#include "framework6/rtl/version.h"

using namespace fw6;

namespace {

class IGreeter : public virtual IInterface {
 public:
  // Supports and CreateInterface go through FindInterface, which compares against this IID.
  static constexpr TGUID IID = GuidOf("{6E3B8C10-5A2F-4D7E-9B1C-0F2E3D4C5B6A}");
  virtual std::string Greet() = 0;
};
class IUnused : public virtual IInterface {
 public:
  // CGreeter's FindInterface does not answer this IID, which the failing CreateInterface case
  // depends on.
  static constexpr TGUID IID = GuidOf("{6E3B8C10-5A2F-4D7E-9B1C-0F2E3D4C5B6B}");
};

// Counts live CGreeter objects so the tests can see when the last interface reference frees one.
int liveGreeters = 0;

class CGreeter : public CCloneablePersistent, public virtual IGreeter {
  FW6_CLONEABLE_CLASS(CGreeter, CCloneablePersistent)

 public:
  CGreeter() { ++liveGreeters; }
  ~CGreeter() override { --liveGreeters; }
  // Returns the IGreeter-adjusted pointer for its own IID and leaves every other IID to the base
  // class.
  void* FindInterface(const TGUID& iid) override {
    if (iid == IGreeter::IID) return static_cast<IGreeter*>(this);
    return CCloneablePersistent::FindInterface(iid);
  }
  std::string Greet() override { return "hello"; }
};

// CreateObject on this class throws until a concrete class is registered for it.
class CAbstractTool : public CComponent {
  DELPHI_COMPONENT_CLASS(CAbstractTool, CComponent)
 public:
  using CComponent::CComponent;
};
class CHammer : public CAbstractTool {
  DELPHI_COMPONENT_CLASS(CHammer, CAbstractTool)
 public:
  using CAbstractTool::CAbstractTool;
};
class CSaw : public CAbstractTool {
  DELPHI_COMPONENT_CLASS(CSaw, CAbstractTool)
 public:
  using CAbstractTool::CAbstractTool;
};

// Takes and drops a reference to itself while it is being built.
class CCountedPart : public CInterfacedComponent, public virtual IGreeter {
  DELPHI_COMPONENT_CLASS(CCountedPart, CInterfacedComponent)
 public:
  explicit CCountedPart(TComponent* owner) : CInterfacedComponent(owner) {
    // The temporary IPtr adds and then drops a reference while the object is being built. The test
    // checks that the object survives this and that its count is back at 1.
    IPtr<IInterface> self(static_cast<IInterface*>(static_cast<TComponent*>(this)));
  }
  void* FindInterface(const TGUID& iid) override {
    if (iid == IGreeter::IID) return static_cast<IGreeter*>(this);
    return CInterfacedComponent::FindInterface(iid);
  }
  std::string Greet() override { return "part"; }
};

}  // namespace

class ObjectModelTest : public fw6_testing::FrameworkTest {};

TEST_F(ObjectModelTest, ExceptionsNameThemselvesAndTheirObjects) {
  // With no text the message is the class name, with text it is just that text, and with an object
  // it is "class: ObjectClass.member".
  EXPECT_EQ(CIOException().Message(), "CIOException");
  EXPECT_EQ(CConvertException("x").Message(), "x");
  TOwned<CObjectManager> manager(New<CObjectManager>());
  EXPECT_EQ(CInterfaceNotSupportedException(manager.get(), "{X}").Message(),
            "CInterfaceNotSupportedException: CObjectManager.{X}");
  EXPECT_EQ(CCreateObjectException("CFoo").Message(), "CCreateObjectException: CFoo");
  EXPECT_EQ(CUnsupportedOperationException(manager.get(), "SetBounds()").Message(),
            "CUnsupportedOperationException: CObjectManager.SetBounds()");
}

TEST_F(ObjectModelTest, OwnershipRuleAndDisplayText) {
  // Not counted: interface references never free it; its owner does.
  TOwned<CString> s(New<CString>("x"));
  { IPtr<IObject> ref = Supports<IObject>(s.get()); }
  EXPECT_EQ(s->RefCount(), 1);
  EXPECT_EQ(DisplayText(s.get()).rfind("CString@", 0), 0u);
  // Freed while referenced: the assertion, and the object stays.
  TOwned<CVersion> v(New<CVersion>());
  IPtr<IObject> held = Supports<IObject>(v.get());
  // Freeing a referenced object fails the assertion and leaves the object alive, so the reference
  // has to be reset before TOwned frees it.
  EXPECT_THROW(Free(v.get()), EAssertionFailed);
  held.Reset();
  // A component that takes a reference during construction is not freed by it.
  TOwned<CCountedPart> part(static_cast<CCountedPart*>(CCountedPart::ClassType().CreateComponent(nullptr)));
  EXPECT_EQ(part->RefCount(), 1);
  EXPECT_EQ(Supports<IGreeter>(part.get())->Greet(), "part");
  // A temporary interface pointer from Supports leaves the count where it was.
  EXPECT_EQ(part->RefCount(), 1);
}

TEST_F(ObjectModelTest, VersionsCompareByTheSignOf64BitDifferences) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {{"2", "1.9", 1},          {"2", "2.0", 0},          {"1..x", "1.0", 0},
               {"30000.0", "-30000.0", 1}, {"1.0.0.5", "1.0.0.4", 1}, {"1.2.3.4", "1.2.4", -1},
               {"40000", "1", -1}};  // above 32767 a part wraps and compares older
  for (const Case& c : cases) EXPECT_EQ(CVersion::CompareTexts(c.a, c.b), c.result) << c.a << " vs " << c.b;

  TOwned<CLongVersion> v(New<CLongVersion>());
  v->SetText("1.2.3.4");
  EXPECT_EQ(v->ToString(), "1.2.3.4");
  v->SetText("1.0.0.0");
  // Trailing zero parts after the minor number are not shown.
  EXPECT_EQ(v->ToString(), "1.0");
  TOwned<CVersion> p(New<CVersion>(3, 300));
  TOwned<CVersion> q(New<CVersion>());
  // Packing and unpacking keep the minor value of 300.
  q->SetPacked(p->Packed());
  EXPECT_EQ(q->ToString(), "3.300");
  EXPECT_TRUE(q->Equals(Supports<IObject>(p.get()).Get()));
  TOwned<CString> s(New<CString>("1.0"));
  // Comparing with an object that is not a version fails the assertion.
  EXPECT_THROW(q->Compare(s.get()), EAssertionFailed);
  TOwned<CVersionInfo> other(New<CVersionInfo>());
  try {
    q->Assign(other.get());
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a CVersionInfo to a CVersion");
  }
  q->Assign(q.get());  // itself: nothing
  // Clone returns a new object of the same class, owned here by TOwned.
  TOwned<TObject> clone(Supports<ICloneable>(v.get())->Clone());
  EXPECT_EQ(std::string(clone->ClassName()), "CLongVersion");

  TOwned<CVersionInfo> info(New<CVersionInfo>());
  info->CompanyName = "Tovik";
  EXPECT_EQ(info->ToString().substr(0, 36), "Company name: Tovik\r\nFile descriptio");
}

TEST_F(ObjectModelTest, ObjectManagerBindsClassesAndInterfaces) {
  CObjectManager* manager = CSystem::ObjectManager();
  // Nothing is registered yet, so the abstract class cannot be created.
  EXPECT_THROW(manager->CreateObject(CAbstractTool::ClassType(), nullptr), CCreateObjectException);
  // RegisterClass returns the class it replaced: none the first time, then CHammer, so the last
  // class registered wins.
  EXPECT_FALSE(CObjectManager::RegisterClass(CAbstractTool::ClassType(), ClassRef<CHammer>()));
  EXPECT_EQ(CObjectManager::RegisterClass(CAbstractTool::ClassType(), ClassRef<CSaw>()), ClassRef<CHammer>());
  TOwned<CAbstractTool> tool(manager->CreateObject<CAbstractTool>(nullptr));
  EXPECT_EQ(std::string(tool->ClassName()), "CSaw");

  CObjectManager::RegisterInterface(IGreeter::IID, ClassRef<CGreeter>());
  {
    // CreateInterface builds the registered class and returns only the interface, and this
    // reference is the only owner.
    IPtr<IGreeter> greeter = manager->CreateInterface<IGreeter>();
    EXPECT_EQ(greeter->Greet(), "hello");
    EXPECT_EQ(liveGreeters, 1);
  }
  EXPECT_EQ(liveGreeters, 0);  // the caller's reference was the only one
  CObjectManager::RegisterInterface(IUnused::IID, ClassRef<CGreeter>());
  // The class does not answer IUnused, so the call throws, and the object made for it is already
  // gone by the count below.
  EXPECT_THROW(manager->CreateInterface<IUnused>(), CInterfaceNotSupportedException);
  EXPECT_EQ(liveGreeters, 0);
}

TEST_F(ObjectModelTest, SingletonsByKeyFreedLastFirst) {
  TOwned<CObjectManager> manager(New<CObjectManager>());
  // Keys ignore case, so "a.b" is a duplicate and throws even with a null object. Each
  // registration returns its index.
  EXPECT_EQ(manager->RegisterSingleton("A.B", New<CString>("first")), 0);
  EXPECT_THROW(manager->RegisterSingleton("a.b", nullptr), CSingletonException);
  auto* second = New<CString>("second");
  EXPECT_EQ(manager->RegisterSingleton("C.D", second), 1);
  EXPECT_EQ(manager->FindSingleton("c.d"), second);
  // The manager is freed before Shutdown so the tracker can show that both singletons were freed
  // with it.
  Free(manager.release());  // both freed; the tracker shows none left (below)
  Shutdown();
  EXPECT_EQ(Log().find("-> Debug Reference Listing:"), std::string::npos);
}

namespace {
class CSample : public CCloneablePersistent {
  FW6_CLONEABLE_CLASS(CSample, CCloneablePersistent)
 public:
  // Built once, on the first call, as a function-local static. It starts from the base class's
  // properties and adds one getter and setter pair for each name.
  static const TPropertyList& PublishedProperties() {
    static const TPropertyList list =
        delphi::TPropertyTable<CSample>(CCloneablePersistent::PublishedProperties())
            .Boolean("Enabled", &CSample::Enabled, &CSample::SetEnabled)
            .Ordinal("Styles", kStyles, &CSample::Styles, &CSample::SetStyles)
            .Ordinal("Big", delphi::TypeInfoInt64(), &CSample::Big, &CSample::SetBig)
            .Color("Color", &CSample::Color, &CSample::SetColor);
    return list;
  }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  std::int64_t Styles() const { return styles_; }
  void SetStyles(std::int64_t v) { styles_ = v; }
  std::int64_t Big() const { return big_; }
  void SetBig(std::int64_t v) { big_ = v; }
  std::int32_t Color() const { return color_; }
  void SetColor(std::int32_t v) { color_ = v; }
  // Bit positions follow the order of these names, so 0b101 is fsBold and fsUnderline.
  static inline const delphi::TTypeInfo kStyles{delphi::TTypeKind::tkSet, "TStyles", {"fsBold", "fsItalic", "fsUnderline"}};

 private:
  bool enabled_ = false;
  std::int64_t styles_ = 0, big_ = 0;
  std::int32_t color_ = 0;
};
}  // namespace

TEST_F(ObjectModelTest, PublishedPropertiesAsText) {
  TOwned<CSample> s(New<CSample>());
  const TPropInfo* styles = FindProperty(CSample::ClassType(), "styles");
  s->SetStyles(0b101);
  EXPECT_EQ(GetPropertyText(*s, styles), "fsBold, fsUnderline");
  s->SetStyles(0);
  SetPropertyText(*s, styles, "fsBold, fsUnderline");
  EXPECT_EQ(s->Styles(), 0b101);
  SetPropertyText(*s, FindProperty(CSample::ClassType(), "Enabled"), "TRUE");
  EXPECT_TRUE(s->Enabled());
  // "TRUE" sets the flag but "1" clears it: only the true name counts as true.
  SetPropertyText(*s, FindProperty(CSample::ClassType(), "Enabled"), "1");
  EXPECT_FALSE(s->Enabled());
  SetPropertyText(*s, FindProperty(CSample::ClassType(), "Big"), "9000000000");  // 64 bits kept
  EXPECT_EQ(s->Big(), 9000000000LL);
  // An unknown colour name raises EConvertError.
  EXPECT_THROW(SetPropertyText(*s, FindProperty(CSample::ClassType(), "Color"), "clNoSuchColour"), EConvertError);
  EXPECT_THROW(GetPropertyTextByName(*s, "Missing"), CRuntimeException);
  try {
    GetPropertyTextByName(*s, "Missing");
  } catch (const CRuntimeException& e) {
    EXPECT_EQ(e.Message(), "Property 'Missing'not found.");
  }
  TOwned<CPropertyInfoList> list(New<CPropertyInfoList>());
  EXPECT_TRUE(GetPropertyList(&CSample::ClassType(), *list));
  list->Sort();
  // The lookup ignores case, and after sorting Big comes first.
  EXPECT_EQ(list->IndexOf("BIG"), 0);
  EXPECT_EQ(list->Items(0)->DataType(), pdtInt64);
  EXPECT_NE(list->Items(0)->ToString().find("\rDataType: pdtInt64\rName: Big\rRefPtr: @"), std::string::npos);
  TOwned<CPropertyInfoList> none(New<CPropertyInfoList>());
  // CString publishes no properties, so no list is produced.
  EXPECT_FALSE(GetPropertyList(&CString::ClassType(), *none));
}
