/*
 * Tests the CDialogs helpers against fake dialogs registered for the message box, save-file and
 * HTML viewer interfaces. Each fake records what it is given in the shared Script and answers from
 * it. SetUp resets Script before registering the fakes. Script.created counts constructed fakes,
 * which shows both how many dialogs a helper opens and that argument checks happen before any
 * dialog exists.
 */
#include "framework6/rtl/dialogs.h"

#include <gtest/gtest.h>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/version.h"

using namespace fw6;

namespace {

// What the last test dialog was given, and what it answers.
struct Script {
  int created = 0;
  std::string caption;
  // A value of -1 marks options and buttons that no call has set.
  int options = -1;
  int buttons = -1;
  std::string text;
  int result = 1;
  bool showAgain = true;
  std::string filters;
  std::string fileName;
  int filterIndex = 0;
  bool execute = true;
};
// One instance is shared by every fake, and SetUp reassigns it so nothing carries over between
// tests.
Script script;

class CTestMessageBox : public CAbstractDialog, public virtual IMessageBox {
  DELPHI_COMPONENT_CLASS(CTestMessageBox, CAbstractDialog)
 public:
  explicit CTestMessageBox(TComponent* owner) : CAbstractDialog(owner) { ++script.created; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return script.caption; }
  void SetCaption(const std::string& c) override { script.caption = c; }
  int GetOptions() override { return script.options; }
  void SetOptions(int o) override { script.options = o; }
  int GetButtons() override { return script.buttons; }
  void SetButtons(int b) override { script.buttons = b; }
  // Answers true, and the first test shows MessageBox copying this into the caller's variable,
  // which was false before the call.
  bool GetShowAgain() override { return script.showAgain; }
  int Show(const std::string& t) override {
    script.text = t;
    return script.result;
  }
};

class CTestSaveDialog : public CAbstractDialog, public virtual ISaveFileDialog {
  DELPHI_COMPONENT_CLASS(CTestSaveDialog, CAbstractDialog)
 public:
  explicit CTestSaveDialog(TComponent* owner) : CAbstractDialog(owner), filter_(New<CFileFilter>()) { ++script.created; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == ISaveFileDialog::IID) return static_cast<ISaveFileDialog*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  CFileFilter* GetFilter() override { return filter_.get(); }
  void SetDefaultExt(const std::string&) override {}
  std::string GetDefaultExt() override { return {}; }
  std::string GetInitialDir() override { return {}; }
  std::uint8_t GetOptions() override { return 0; }
  void SetOptions(std::uint8_t) override {}
  int GetFilterIndex() override { return script.filterIndex; }
  void SetFilterIndex(int) override {}
  std::string GetFileName() override { return script.fileName; }
  void SetFileName(const std::string&) override {}
  void SetInitialDir(const std::string&) override {}
  bool Execute() override {
    // Records the filter text the helper built, so tests can see which patterns were added.
    script.filters = filter_->FilterText();
    return script.execute;
  }

 private:
  TOwned<CFileFilter> filter_;
};

class CTestHtmlViewer : public CAbstractDialog, public virtual IHTMLViewerDialog {
  DELPHI_COMPONENT_CLASS(CTestHtmlViewer, CAbstractDialog)
 public:
  explicit CTestHtmlViewer(TComponent* owner) : CAbstractDialog(owner), lines_(New<CStringList>()) { ++script.created; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == IHTMLViewerDialog::IID) return static_cast<IHTMLViewerDialog*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  std::string GetURL() override { return {}; }
  void SetURL(const std::string&) override {}
  std::string GetFileName() override { return {}; }
  void SetFileName(const std::string&) override {}
  TStrings* GetLines() override { return lines_.get(); }
  // Starting options of 4 let the test see that ShowHTML adds 1 to what it reads.
  int GetOptions() override { return 4; }
  void SetOptions(int o) override { script.options = o; }
  int Execute() override {
    script.text = lines_->GetTextStr();
    return script.result;
  }

 private:
  TOwned<CStringList> lines_;
};

}  // namespace

class DialogsTest : public fw6_testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    script = Script{};
    CObjectManager::RegisterInterface(IMessageBox::IID, ClassRef<CTestMessageBox>());
    CObjectManager::RegisterInterface(ISaveFileDialog::IID, ClassRef<CTestSaveDialog>());
    CObjectManager::RegisterInterface(IHTMLViewerDialog::IID, ClassRef<CTestHtmlViewer>());
  }
};

TEST_F(DialogsTest, BoxesGetTheTitleAndDropShowAgainWithoutAVariable) {
  const std::string product = CSystem::FileService()->ModuleVersionInfo()->ProductName;
  ASSERT_FALSE(product.empty());
  // An empty caption becomes the product name, and mboShowAgain is dropped when no variable is
  // passed.
  CDialogs::MessageBox("text", "", nullptr, mboInformation | mboShowAgain, mbbOk);
  EXPECT_EQ(script.caption, product);
  EXPECT_EQ(script.options, mboInformation);

  bool showAgain = false;
  CDialogs::MessageBox("text", "Own", &showAgain, mboWarning | mboShowAgain, mbbYesNo);
  EXPECT_EQ(script.caption, "Own");
  EXPECT_EQ(script.buttons, mbbYesNo);
  EXPECT_TRUE(showAgain);

  // SetTitle returns the previous title, which is empty at first.
  EXPECT_EQ(CDialogs::SetTitle("Titled"), "");
  CDialogs::ShowMessage("failed");
  // ShowMessage uses the Error caption even with a title set, while Message uses the title.
  EXPECT_EQ(script.caption, "Error");
  EXPECT_EQ(script.options, mboError);
  CDialogs::Message("note", mbbOk);
  EXPECT_EQ(script.caption, "Titled");
  EXPECT_EQ(CDialogs::SetTitle(""), "Titled");

  for (int result : {6, 7, 2}) {
    script.result = result;
    // Only result 6 makes Confirm true.
    EXPECT_EQ(CDialogs::Confirm("sure?"), result == 6);
    EXPECT_EQ(script.caption, "Confirmation");
  }
  // Seven dialogs were created: two MessageBox calls, ShowMessage, Message and three Confirm
  // calls, with a new dialog each time.
  EXPECT_EQ(script.created, 7);
}

TEST_F(DialogsTest, SaveFileChecksItsListsBeforeAnyDialog) {
  int index = 0;
  std::string name = "old.txt";
  // Two names against one pattern fail the assertion before any dialog is created.
  EXPECT_THROW(CDialogs::SaveFile({"Text", "Log"}, &index, "", &name, "txt", {"*.txt"}), EAssertionFailed);
  EXPECT_EQ(script.created, 0);

  script.fileName = "new.log";
  script.filterIndex = 2;
  EXPECT_TRUE(CDialogs::SaveFile({"Text", "Log"}, &index, "", &name, "txt", {"*.txt", "*.log"}));
  EXPECT_EQ(name, "new.log");
  // The chosen file name and filter index are written back through the pointers.
  EXPECT_EQ(index, 2);
  EXPECT_NE(script.filters.find("*.log"), std::string::npos);

  script.execute = false;
  name = "kept";
  // A null index pointer is accepted, and a cancelled dialog leaves the name as it was.
  EXPECT_FALSE(CDialogs::SaveFile({"Text"}, nullptr, "", &name, "txt", {"*.txt"}));
  EXPECT_EQ(name, "kept");
}

TEST_F(DialogsTest, UnboundDialogsAndBoundsAreRefused) {
  // Neither print nor preview is among the fakes registered here, so both helpers throw.
  EXPECT_THROW(CDialogs::PrintText("text", 0, "Caption"), CInterfaceNotSupportedException);
  EXPECT_THROW(CDialogs::PreviewText("text", ""), CInterfaceNotSupportedException);
  IPtr<IMessageBox> box = CSystem::ObjectManager()->CreateInterface<IMessageBox>();
  // The fake does not override SetBounds, so the call reaches CAbstractDialog, which refuses it.
  EXPECT_THROW(box->SetBounds(0, 0, 10, 10), CUnsupportedOperationException);
}

TEST_F(DialogsTest, ShowHtmlWrapsPlainTextAndHidesTheToolBar) {
  CDialogs::ShowHTML("Not found");
  // Plain text is wrapped in HTML and BODY lines, and each line of the result ends with CRLF.
  EXPECT_EQ(script.text, "<HTML>\r\n<BODY>\r\nNot found\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_EQ(script.options, 4 | 1);
  CDialogs::ShowHTML("<html><body>Gone</body></html>");
  // This html text is passed on unwrapped, gaining only the trailing CRLF of the line list.
  EXPECT_EQ(script.text, "<html><body>Gone</body></html>\r\n");
  EXPECT_EQ(script.created, 2);
}
