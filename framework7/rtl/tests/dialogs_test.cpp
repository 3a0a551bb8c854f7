/*
 * Tests the static dialog fronts through fake dialogs that the fixture registers with the
 * component factory, and tests the form protocols through plain host structs the components drive.
 * The fake message box keeps everything it is told in the global script, so a test can inspect a
 * box after the front has freed it. SetUp resets that script, registers the fakes and installs
 * app_ as the dialog application. TearDown restores the previous application and clears the
 * factory. The host fakes keep the handlers the components install, so tests call those handlers
 * directly to act out clicks, keys, showing, hiding and timer ticks.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_classes.h"
#include "framework7/rtl/form_components.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/vcl.h"

namespace fw7 {
namespace {

// A message box that answers what the test tells it and records its set-up.
struct BoxScript {
  // Value the fake box's Execute returns, as if the user had pressed that button.
  int answer = mrOk;
  // Whether the user ticked the box that stops it showing again; GetShowAgain reports the
  // opposite.
  bool ticked = false;
  std::string caption, text;
  // Minus one marks a style or button set that was never assigned.
  int style = -1, buttons = -1;
  // Counts fake boxes currently alive, so a test can check that every box the fronts created was
  // freed.
  int alive = 0;
} script;

// Message box whose properties all live in the global script; FindInterface answers IMessageBox
// for its IID and defers to the base for any other.
class CFakeMessageBox : public CAbstractDialog, public virtual IMessageBox {
  FW7_COMPONENT_CLASS(CFakeMessageBox, CAbstractDialog)

 public:
  explicit CFakeMessageBox(TComponent* owner) : CAbstractDialog(owner) { ++script.alive; }
  ~CFakeMessageBox() override { --script.alive; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return script.caption; }
  void SetCaption(const std::string& c) override { script.caption = c; }
  int GetStyle() override { return script.style; }
  void SetStyle(int s) override { script.style = s; }
  int GetButtons() override { return script.buttons; }
  void SetButtons(int b) override { script.buttons = b; }
  bool GetShowAgain() override { return !script.ticked; }
  int Execute(const std::string& text) override {
    script.text = text;
    return script.answer;
  }
};

// Save dialog whose Execute acts as if the user chose "/chosen" plus the default extension and
// picked the last filter entry.
class CFakeSaveDialog : public CAbstractDialog, public virtual ISaveFileDialog {
  FW7_COMPONENT_CLASS(CFakeSaveDialog, CAbstractDialog)

 public:
  // Each fake creates and owns its own filter, and the front under test fills it.
  explicit CFakeSaveDialog(TComponent* owner) : CAbstractDialog(owner), filter_(New<CFileFilter>()) {}
  void* FindInterface(const TGUID& iid) override {
    if (iid == ISaveFileDialog::IID) return static_cast<ISaveFileDialog*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return {}; }
  void SetCaption(const std::string&) override {}
  std::string GetDefaultExt() override { return ext_; }
  void SetDefaultExt(const std::string& e) override { ext_ = e; }
  CFileFilter* GetFilter() override { return filter_.get(); }
  int GetFilterIndex() override { return index_; }
  void SetFilterIndex(int i) override { index_ = i; }
  std::string GetInitialDir() override { return {}; }
  void SetInitialDir(const std::string&) override {}
  std::string GetFileName() override { return name_; }
  void SetFileName(const std::string& n) override { name_ = n; }
  bool Execute() override {
    name_ = "/chosen" + ext_;
    // The last entry's index: with two filter entries this is 1, which the save test expects.
    index_ = filter_->Count() - 1;
    return true;
  }
  std::uint8_t GetOptions() override { return 0; }
  void SetOptions(std::uint8_t) override {}

 private:
  TOwned<CFileFilter> filter_;
  std::string ext_, name_;
  int index_ = 0;
};

class DialogFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new script each test, so answers and recorded values never leak between tests.
    script = BoxScript{};
    CComponentFactory::Register(IMessageBox::IID, CFakeMessageBox::ClassType());
    CComponentFactory::Register(ISaveFileDialog::IID, CFakeSaveDialog::ClassType());
    // SetApplication returns the application it replaces, and TearDown puts that one back.
    previous_ = CDialogBox::SetApplication(app_.get());
  }
  void TearDown() override {
    CDialogBox::SetApplication(previous_);
    // Drops the registrations, so the fakes never answer for other tests.
    CComponentFactory::Clear();
  }
  // Owner the fronts give their dialogs; a component count of zero afterwards shows that no dialog
  // stayed owned by it.
  TOwned<CComponent> app_{New<CComponent>(nullptr)};
  TComponent* previous_ = nullptr;
};

// Only mrYes counts as confirmation; the box gets the caption "Confirmation" and Yes/No buttons.
TEST_F(DialogFrontTest, ConfirmIsTrueOnlyForYes) {
  script.answer = mrYes;
  EXPECT_TRUE(CMessageBox::Confirm("Delete?"));
  EXPECT_EQ(script.caption, "Confirmation");
  EXPECT_EQ(script.buttons, message_box::ButtonsYesNo);
  for (int other : {mrNo, mrCancel, mrNone}) {
    script.answer = other;
    EXPECT_FALSE(CMessageBox::Confirm("Delete?"));
  }
  EXPECT_EQ(script.alive, 0);  // each box went with its interface
  // The application owns nothing afterwards, so no box was left attached to it.
  EXPECT_EQ(app_->ComponentCount(), 0);
}

TEST_F(DialogFrontTest, ShowAgainBoxOnlyWithAVariable) {
  // Without a variable to receive the answer, the show-again flag is removed from the style.
  CMessageBox::Show("t", "c", message_box::ButtonsOk, message_box::Information | message_box::ShowAgainCheck);
  EXPECT_EQ(script.style, message_box::Information);
  bool showAgain = true;
  script.ticked = true;
  // With a variable, the flag stays, and a ticked box writes false into showAgain.
  CMessageBox::Show("t", "c", message_box::ButtonsOk, message_box::Information | message_box::ShowAgainCheck,
                    &showAgain);
  EXPECT_EQ(script.style, message_box::Information | message_box::ShowAgainCheck);
  EXPECT_FALSE(showAgain);
  // Error sets its own caption and the Error style.
  CMessageBox::Error("broken");
  EXPECT_EQ(script.caption, "Error");
  EXPECT_EQ(script.style, message_box::Error);
}

TEST_F(DialogFrontTest, SaveFileFillsTheFilterAndReturnsTheChoice) {
  std::string name = "start";
  int index = 0;
  // Names and extensions are paired into the filter; the chosen name and filter index come back
  // through the pointers.
  EXPECT_TRUE(CFileDialog::SaveFile({"Text", "Logs"}, {".txt", ".log"}, ".txt", "/tmp", &name, &index));
  EXPECT_EQ(name, "/chosen.txt");
  EXPECT_EQ(index, 1);
  // One name with no extension is a mismatch, and it fails an assertion.
  EXPECT_THROW(CFileDialog::SaveFile({"Text"}, {}, ".txt", ""), EAssertionFailed);
}

TEST_F(DialogFrontTest, UnregisteredDialogsRaiseAndBaseBoundsAreNotImplemented) {
  // No text dialog is registered, so creating one through the factory raises.
  EXPECT_THROW(CTextDialog::Preview("text"), CInterfaceNotFoundException);
  IPtr<IMessageBox> box = CComponentFactory::Create<IMessageBox>(nullptr);
  try {
    box->SetBounds(1, 2, 3, 4);
    FAIL();
  } catch (const CNotImplementedException& e) {
    // The base class refuses with a message naming the concrete class and the method.
    EXPECT_EQ(e.Message(), "CFakeMessageBox.SetBounds()");
  }
}

// The control part every fake shares: always showing and focusable.
struct StubControl : virtual IControlHost {
  bool focused = false;
  void SetLeft(int) override {}
  void SetTop(int) override {}
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool Showing() const override { return true; }
  bool CanFocus() const override { return true; }
  void SetFocus() override { focused = true; }
  bool Focused() const override { return focused; }
  void SetCursor(int) override {}
  std::vector<IControlHost*> Children() const override { return {}; }
};

// A form the protocols can drive.
struct FakeButton : StubControl, IButtonHost {
  int modalResult = 0;
  bool bit = false;
  TBitBtnKind kind = TBitBtnKind::bkCustom;
  std::function<void()> click;
  bool glyphFails = false;
  std::vector<std::string>* glyphs = nullptr;
  int ModalResult() const override { return modalResult; }
  bool IsBitButton() const override { return bit; }
  TBitBtnKind Kind() const override { return kind; }
  bool HasClickHandler() const override { return bool(click); }
  void SetClickHandler(std::function<void()> h) override { click = std::move(h); }
  bool LoadGlyph(const std::string& name) override {
    if (glyphs) glyphs->push_back(name);
    return !glyphFails;
  }
};

struct FakeAction : IActionHost {
  std::string name;
  std::function<void()> execute;
  std::string Name() const override { return name; }
  bool HasExecuteHandler() const override { return bool(execute); }
  void SetExecuteHandler(std::function<void()> h) override { execute = std::move(h); }
};

// Form fake; show, hide, keyDown and timer hold whatever handlers the component under test
// installed.
struct FakeForm : StubControl, IFormHost {
  std::string caption = "Form";
  std::vector<IButtonHost*> buttons;
  std::vector<IActionHost*> actions;
  std::function<void()> show, hide;
  std::function<void(int)> keyDown;
  int modalResult = 0;
  bool modal = false, showing = false;
  std::function<void()> timer;
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  std::string ClassName() const override { return "TFakeForm"; }
  void SetKeyPreview(bool) override {}
  std::vector<IButtonHost*> Buttons() const override { return buttons; }
  std::vector<IActionHost*> Actions() const override { return actions; }
  std::function<void()> ShowHandler() const override { return show; }
  void SetShowHandler(std::function<void()> h) override { show = std::move(h); }
  std::function<void()> HideHandler() const override { return hide; }
  void SetHideHandler(std::function<void()> h) override { hide = std::move(h); }
  std::function<void(int)> KeyDownHandler() const override { return keyDown; }
  void SetKeyDownHandler(std::function<void(int)> h) override { keyDown = std::move(h); }
  int ModalResult() const override { return modalResult; }
  void SetModalResult(int r) override { modalResult = r; }
  bool IsModal() const override { return modal; }
  bool InShowingPhase() const override { return showing; }
  // No modal loop runs here: ShowModal marks the form modal, runs the show handler and returns
  // whatever modalResult was before.
  int ShowModal() override {
    modal = true;
    show();
    return modalResult;
  }
  void CenterOnOwner() override {}
  void ProcessMessages() override {}
  // Keeps the tick so the test can fire it; StopTimer clears it, which lets a test check that the
  // timer stopped.
  void StartTimer(int, std::function<void()> tick) override { timer = std::move(tick); }
  void StopTimer() override { timer = nullptr; }
};

// The dialog component wraps the form's earlier show handler and loads data on show. Accepting
// through OK waits for OnQueryAccept: when refused, the form stays open and nothing is stored;
// when allowed, the result is mrOk and data is stored once. F1 goes to OnHelp, except for a help
// action that already has a handler, and Escape cancels.
TEST(FormProtocol, OkWaitsForQueryAcceptAndHelpKeepsItsOwnHandler) {
  FakeForm form;
  FakeButton ok;
  ok.modalResult = mrOk;
  FakeAction help;
  help.name = "actHelp";
  help.execute = [] {};
  form.buttons = {&ok};
  form.actions = {&help};
  bool previousShowRan = false;
  form.show = [&] { previousShowRan = true; };
  // Construction installs the component's handlers, so from here form.show, form.keyDown and
  // ok.click belong to the component.
  TOwned<CDialogComponent> c(New<CDialogComponent>(nullptr, form));
  bool allow = false;
  int stored = 0, loaded = 0;
  c->OnQueryAccept = [&](CDialogComponent*, bool& can) { can = allow; };
  c->OnUpdateData = [&](CDialogComponent*, bool load) { ++(load ? loaded : stored); };
  form.modalResult = mrCancel;
  // Returns the preset mrCancel because the fake runs no modal loop; what matters is the show
  // handler it ran.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_TRUE(previousShowRan);
  EXPECT_EQ(loaded, 1);
  ok.click();
  EXPECT_EQ(form.modalResult, mrNone);  // refused: stays open
  EXPECT_EQ(stored, 0);
  allow = true;
  ok.click();
  EXPECT_EQ(form.modalResult, mrOk);
  EXPECT_EQ(stored, 1);
  int helped = 0;
  c->OnHelp = [&](CFormComponent*) { ++helped; };
  help.execute();  // its own handler, not help
  form.keyDown(VK_F1);
  EXPECT_EQ(helped, 1);
  form.keyDown(VK_ESCAPE);
  EXPECT_EQ(form.modalResult, mrCancel);
}

// With RunAfterShow set, showing starts a timer. Ticks do nothing while the form is still in its
// showing phase; the first tick after that fires OnAfterShow once and stops the timer. Hiding and
// showing again arms it anew.
TEST(FormProtocol, AfterShowFiresOncePerShowing) {
  FakeForm form;
  TOwned<CFormComponent> c(New<CFormComponent>(nullptr, form));
  c->RunAfterShow = true;
  int fired = 0;
  c->OnAfterShow = [&](CFormComponent*) { ++fired; };
  form.showing = true;
  form.show();
  ASSERT_TRUE(form.timer);
  form.timer();  // still becoming visible
  EXPECT_EQ(fired, 0);
  form.showing = false;
  form.timer();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(form.timer);
  form.hide();
  form.show();
  form.timer();
  EXPECT_EQ(fired, 2);
}

// Glyph loading walks the bit buttons in order and stops at the first load that fails: cancel
// fails, so help is never asked for a glyph.
TEST(ControlRoutines, GlyphsStopAtTheFirstFailureAndWrapBreaksAtTheBreakChar) {
  FakeForm form;
  std::vector<std::string> loaded;
  FakeButton okBtn, cancelBtn, helpBtn;
  for (auto [b, k] : {std::pair{&okBtn, TBitBtnKind::bkOK}, std::pair{&cancelBtn, TBitBtnKind::bkCancel},
                      std::pair{&helpBtn, TBitBtnKind::bkHelp}}) {
    b->bit = true;
    b->kind = k;
    b->glyphs = &loaded;
    form.buttons.push_back(b);
  }
  cancelBtn.glyphFails = true;
  CVcl::LoadBitBtnGlyphs(form);
  EXPECT_EQ(loaded, (std::vector<std::string>{"KUBTNOK", "KUBTNCANCEL"}));
  EXPECT_EQ(CVcl::FindBitBtn(form, TBitBtnKind::bkHelp), &helpBtn);
  // The OK button's modal result was never set, so no button carries mrOk.
  EXPECT_EQ(CVcl::FindButton(form, mrOk), nullptr);

  // Width equals the character count, so a maximum width of 5 means five characters.
  struct Monospace : ICanvasHost {
    int TextWidth(const std::string& t) const override { return int(t.size()); }
  } canvas;
  TStringList lines;
  // Lines break after the break character, which stays at the line's end ("aaa ", "bbb "); the
  // empty line between the CRLF pairs is kept; "dddddddd" has no break character and is cut at
  // width 5 into "ddddd" and "ddd".
  CVcl::WrapText(canvas, "aaa bbb ccc\r\n\r\ndddddddd", ' ', lines, 5);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"aaa ", "bbb ", "ccc", "", "ddddd", "ddd"}));
  TStringList none;
  // A maximum width of zero leaves the text as one line.
  CVcl::WrapText(canvas, "abc", ' ', none, 0);
  EXPECT_EQ(none.ToVector(), (std::vector<std::string>{"abc"}));
}

}  // namespace
}  // namespace fw7
