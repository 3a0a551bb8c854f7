// Shared set-up of the framework-6 form tests: a framework session in a
// machine root of its own, message boxes recorded instead of shown, and
// steps run inside the modal loop that follows.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/system.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/init_dialogs.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/modal_steps.h"

namespace fw6_testing {

using vcl::testing::Active;
using vcl::testing::Later;
using vcl::testing::WhenModal;

// Each message box's text, answered with its first button.
class CRecordingBox : public fw6::CAbstractDialog, public virtual fw6::IMessageBox {
  DELPHI_COMPONENT_CLASS(CRecordingBox, fw6::CAbstractDialog)

 public:
  using fw6::CAbstractDialog::CAbstractDialog;
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  void* FindInterface(const fw6::TGUID& iid) override {
    if (iid == fw6::IMessageBox::IID) return static_cast<fw6::IMessageBox*>(this);
    return fw6::CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  int GetOptions() override { return options_; }
  void SetOptions(int options) override { options_ = options; }
  int GetButtons() override { return 0; }
  void SetButtons(int) override {}
  bool GetShowAgain() override { return true; }
  int Show(const std::string& text) override {
    Shown().push_back(text);
    return 1;
  }

 private:
  std::string caption_;
  int options_ = 1;
};

class FormsTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fw6::StartupFramework();
    fw6::CFileEventLog::SetLogFileName(root / "test.log");
    CRecordingBox::Shown().clear();
    fw6::CObjectManager::RegisterInterface(fw6::IMessageBox::IID, fw6::ClassRef<CRecordingBox>());
    // The program is "app" in a folder of its own.
    fw6::CAppSystem::AppContext()->SetExeName(root / "bin/app");
  }
  void TearDown() override {
    fw6::CAppSystem::Reset();
    fw6::ShutdownFramework();
  }
  std::string Log() const { return testing_support::ReadFile(root / "test.log"); }
  const std::vector<std::string>& Shown() const { return CRecordingBox::Shown(); }
};

// The dialog table in force, with an application object owning the dialogs.
class RegisteredTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    application = fw6::New<fw6::CComponent>(nullptr);
    fw6::CInitDialogs::Initialize(application);
  }
  void TearDown() override {
    fw6::CInitDialogs::Finalize();
    fw6::CDialogs::SetApplication(nullptr);
    fw6::Free(application);
    FormsTest::TearDown();
  }
  template <class I>
  fw6::IPtr<I> Create() {
    return fw6::CSystem::ObjectManager()->CreateInterface<I>(application);
  }
  fw6::TComponent* application = nullptr;
};

}  // namespace fw6_testing
