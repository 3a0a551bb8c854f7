/*
 * Tests KuAppUpdater against a scripted message box, a fake main form and registered local COM
 * servers. The updater is replaced by a shell script that writes each argument in brackets on its
 * own line into a FIFO. SetUp registers the box class, the dialog application and the form;
 * TearDown undoes all three, so each test starts answering Yes with no text shown. The last test
 * checks KuDataComponent's file loading and stream round trip.
 */
#include "framework7/product/app_updater.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "delphi/platform_exceptions.h"
#include "framework7/product/data_component.h"
#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/environment.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/process.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace fw7 {
namespace {

using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::SetRegistryString;
using testing_support::WriteFile;

// CLSID registered for the test servers under the ProgID the updater creates.
constexpr char kClsid[] = "{0B7C5D3E-6F21-4A58-9C0D-1E2F3A4B5C6D}";

// Answer the scripted box returns; tests set it before calling CheckAndAsk.
int boxAnswer = mrYes;
// Last text shown by the box; empty means no question was asked.
std::string boxText;

// Registered with the component factory in place of the real message box, so no dialog appears;
// only Execute has an effect.
class CScriptedMessageBox : public CAbstractDialog, public virtual IMessageBox {
  FW7_COMPONENT_CLASS(CScriptedMessageBox, CAbstractDialog)

 public:
  explicit CScriptedMessageBox(TComponent* owner) : CAbstractDialog(owner) {}
  void* FindInterface(const TGUID& iid) override {
    // Answering for IMessageBox lets lookups by that interface reach this class.
    if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  int GetStyle() override { return 0; }
  void SetStyle(int) override {}
  int GetButtons() override { return 0; }
  void SetButtons(int) override {}
  bool GetShowAgain() override { return true; }
  int Execute(const std::string& text) override {
    boxText = text;
    return boxAnswer;
  }
};

// Counts Close calls and lets a test refuse closing through mayClose; its class name is what the
// updater should pass on.
struct FakeMainForm : IUpdaterMainForm {
  bool mayClose = true;
  int closed = 0;
  bool CloseQuery() override { return mayClose; }
  std::string ClassName() const override { return "TPelnorConfigMainForm"; }
  void Close() override { ++closed; }
};

class AppUpdaterTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    CComponentFactory::Register(IMessageBox::IID, CScriptedMessageBox::ClassType());
    // The previous application is kept so TearDown can restore it.
    previous_ = CDialogBox::SetApplication(app_.get());
    KuAppUpdater::SetMainForm(&form);
    boxAnswer = mrYes;
    boxText.clear();
    // The updater: writes its arguments, one a line, into a FIFO the test reads.
    updater = root / "updates/RumboUpdate";
    fifo = root / "updater.fifo";
    // The FIFO makes UpdaterArguments wait for the script, which runs on its own after
    // ShellExecuteA returns.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The script opens the FIFO once, after all arguments are formatted, so the reader sees them
    // all and then end of file.
    WriteFile(updater, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + fifo + "\"\n");
    chmod(updater.c_str(), 0755);
  }
  void TearDown() override {
    KuAppUpdater::SetMainForm(nullptr);
    CDialogBox::SetApplication(previous_);
    CComponentFactory::Clear();
  }

  void RegisterServer(const std::string& commandLine) {
    SetRegistryString(win::HKEY_CLASSES_ROOT, "RumboUpdate.Query\\CLSID", "", kClsid);
    SetRegistryString(win::HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32", "", commandLine);
  }
  void RegisterUpdateServer(bool available) {
    // The helper server takes the answer, the updater path and a log path for the calls it
    // receives.
    RegisterServer(win::JoinCommandLine({BinPath("fw7_update_test_server"), available ? "yes" : "no", updater,
                                         root / "server.log"}));
  }
  // What the updater received: blocks until it has written and ended.
  std::string UpdaterArguments() {
    // Opening for reading blocks until the script opens the FIFO for writing; the read ends when
    // the script closes it.
    std::ifstream in(fifo);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TOwned<CComponent> app_{New<CComponent>(nullptr)};
  TComponent* previous_ = nullptr;
  FakeMainForm form;
  std::string updater, fifo;
};

TEST_F(AppUpdaterTest, AnEmptyUrlStartsNothing) {
  // Creating this server would throw, so a false result shows the empty Url stopped before any
  // object was made.
  RegisterServer(BinPath("no-such-server"));
  TOwned<KuAppUpdater> updaterComponent(New<KuAppUpdater>(nullptr));
  EXPECT_FALSE(updaterComponent->IsUpdateAvailable());
  EXPECT_FALSE(updaterComponent->CheckAndAsk());
  EXPECT_EQ(boxText, "");
}

TEST_F(AppUpdaterTest, YesHandsTheUpdaterTheLocationProgramClassAndSwitchExactly) {
  RegisterUpdateServer(true);
  TOwned<KuAppUpdater> component(New<KuAppUpdater>(nullptr));
  // Spaces, quotes and backslashes, including a trailing one, check that quoting survives the
  // command line exactly.
  component->Url = R"(https://x.test/up dates/"4.0"\ a\\)";
  ASSERT_TRUE(component->CheckAndAsk());
  EXPECT_EQ(boxText, "There is a newer version of this program available.\rWould you like to update the program now?");
  EXPECT_EQ(component->UpdaterExeName, updater);
  EXPECT_EQ(form.closed, 1);
  const std::string exe = CEnvironment::GetExeFileName();
  // Four lines: location, program path, form class name, and the restart switch from the unchanged
  // AutoRestartApp.
  EXPECT_EQ(UpdaterArguments(), "[" + component->Url + "]\n[" + exe + "]\n[TPelnorConfigMainForm]\n[/AutoRestart=1]\n");
  // One call reached the server, carrying the Url and the program path.
  EXPECT_EQ(ReadFile(root / "server.log"), "[" + component->Url + "][" + exe + "]\n");
  // An empty class name is left out entirely.
  EXPECT_EQ(KuAppUpdater::UpdaterParameters("u", "e", "", 0), "\"u\" \"e\" /AutoRestart=0");
}

TEST_F(AppUpdaterTest, NoNewerReleaseNoOrARefusedCloseLeaveTheProgramRunning) {
  TOwned<KuAppUpdater> component(New<KuAppUpdater>(nullptr));
  component->Url = "https://x.test/u";
  RegisterUpdateServer(false);
  EXPECT_FALSE(component->CheckAndAsk());
  // A "no" from the server means no question is asked.
  EXPECT_EQ(boxText, "");
  RegisterUpdateServer(true);
  boxAnswer = mrNo;
  EXPECT_FALSE(component->CheckAndAsk());
  boxAnswer = mrYes;
  form.mayClose = false;
  // Still true although the form refused to close and was not closed.
  EXPECT_TRUE(component->CheckAndAsk());
  EXPECT_EQ(form.closed, 0);
  // Before Windows 6.0 the object is made plainly from its ProgID.
  SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                    "5.1");
  // With the version set to 5.1, the plain ProgID path must reach the same server.
  EXPECT_TRUE(component->IsUpdateAvailable());
}

TEST_F(AppUpdaterTest, AMissingDyingOrGarblingServerIsNoUpdateService) {
  TOwned<KuAppUpdater> component(New<KuAppUpdater>(nullptr));
  component->Url = "https://x.test/u";
  // The first, empty entry registers nothing, so the ProgID is unknown; the others make the helper
  // server exit or answer with garbage.
  const std::string servers[] = {"", "\"" + BinPath("ipc_test_server") + "\" die",
                                 "\"" + BinPath("ipc_test_server") + "\" garble"};
  for (const auto& server : servers) {
    if (!server.empty()) RegisterServer(server);
    try {
      component->IsUpdateAvailable();
      // Reached only when no exception was thrown.
      ADD_FAILURE() << server;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("The Update Service is not available.\r\n", 0), 0u) << e.what();
      // Longer than the fixed prefix, so some cause text follows it.
      EXPECT_GT(std::string(e.what()).size(), 39u) << server;
    }
  }
}

TEST_F(AppUpdaterTest, TheDataComponentKeepsItsBlockUnlessANewFileOrAWholeStoredBlockReplacesIt) {
  TOwned<KuDataComponent> data(New<KuDataComponent>(nullptr));
  // Seven bytes, one of them zero, so binary content must survive.
  WriteFile(root / "logo.png", std::string("\x89PNG\0\1\2", 7));
  data->SetFileName(root / "logo.png");
  EXPECT_EQ(data->Size(), 7);
  WriteFile(root / "logo.png", "changed");
  data->SetFileName(root / "LOGO.png");  // the same name: kept
  // A missing file is ignored too.
  data->SetFileName(root / "missing.png");
  EXPECT_EQ(data->Size(), 7);
  // The name keeps the case of the first successful load.
  EXPECT_EQ(data->FileName(), root / "logo.png");

  TMemoryStream stream;
  data->WriteData(stream);
  // Four length bytes plus the seven data bytes.
  EXPECT_EQ(stream.Size(), 11);
  TOwned<KuDataComponent> copy(New<KuDataComponent>(nullptr));
  stream.SetPosition(0);
  copy->ReadData(stream);
  EXPECT_EQ(copy->Data(), data->Data());

  // A length beyond the stream is refused and the block stays.
  TMemoryStream lying;
  const std::uint32_t length = 1000;
  // Claims 1000 bytes while only 3 follow.
  lying.WriteBuffer(&length, 4);
  lying.WriteBuffer("abc", 3);
  lying.SetPosition(0);
  EXPECT_THROW(copy->ReadData(lying), EReadError);
  EXPECT_EQ(copy->Data(), data->Data());
}

}  // namespace
}  // namespace fw7
