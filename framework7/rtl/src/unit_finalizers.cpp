#include "unit_finalizers.h"

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/environment.h"
#include "framework7/rtl/shell.h"
#include "framework7/rtl/system.h"
#include "framework7/rtl/vcl_environment.h"

namespace fw7 {

namespace {

// A unit's finalizer that calls one function.
class CUnitFinalizer : public CAbstractUnitFinalizer {
 public:
  explicit CUnitFinalizer(void (*finalize)()) : finalize_(finalize) {}
  void Finalize() override { finalize_(); }

 private:
  void (*finalize_)();
};

// One instance per unit for the process: a second start-up finds it listed.
IUnitFinalizer* FinalizerOf(void (*finalize)()) { return new CUnitFinalizer(finalize); }

}  // namespace

void RegisterUnitFinalizers() {
  // The diagnostics unit goes to the front, so that it runs last and lists
  // what every other unit left behind.
  static IUnitFinalizer* const diagnostics = FinalizerOf(&CTrace::Shutdown);
  CSystem::RegisterFinalizer(0, diagnostics);
  static IUnitFinalizer* const classes = FinalizerOf(&CComponentFactory::Clear);
  CSystem::AddFinalizer(classes);
  CShellService::BroadcastMessage();
  CEnvironment::Initialize();
  static IUnitFinalizer* const environment = FinalizerOf(&CEnvironment::Finalize);
  CSystem::AddFinalizer(environment);
  CVclEnvironment::Initialize();
  static IUnitFinalizer* const vclEnvironment = FinalizerOf(&CVclEnvironment::Finalize);
  CSystem::AddFinalizer(vclEnvironment);
  static IUnitFinalizer* const dialogs = FinalizerOf(&CDialogBox::Finalize);
  CSystem::AddFinalizer(dialogs);
}

}  // namespace fw7
