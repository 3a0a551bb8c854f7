/*
 * Tests the dialog registration. Each of the 18 interface identifiers creates its named class
 * owned by the application, and releasing it frees the class. Some identifiers are deliberately
 * not registered and must throw. A second initialization keeps a binding made after start-up. A
 * dialogs session owns its own application while it lives.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "framework6/rtl/exceptions.h"
#include "framework6/vcl/about_dialog.h"
#include "framework6/vcl/async_message_box.h"
#include "framework6/vcl/async_progress.h"
#include "framework6/vcl/browse_folder.h"
#include "framework6/vcl/combo_input_dialog.h"
#include "framework6/vcl/execute_dialogs.h"
#include "framework6/vcl/input_dialog.h"
#include "framework6/vcl/message_form.h"
#include "framework6/vcl/password_dialog.h"
#include "framework6/vcl/select_dialogs.h"
#include "framework6/vcl/text_viewer.h"
#include "framework6/vcl/typing_confirm.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "fw6_vcl_test_support.h"

namespace {

using namespace fw6;
using fw6_testing::RegisteredTest;

// Wraps creation by interface so every table row has the same function pointer type.
template <class I>
IPtr<IDialog> Make(TComponent* owner) {
  return CSystem::ObjectManager()->CreateInterface<I>(owner);
}

// A row holds one identifier written out, the class name expected for it, and the creator for its
// interface.
struct Row {
  TGUID iid;
  const char* cls;
  IPtr<IDialog> (*create)(TComponent*);
};

// The table in its order, with the identifiers written out.
const Row kRows[] = {
    {GuidOf("{BF5E3C73-0FC5-11D4-B7D0-00105A20EB56}"), "CMessageBox", &Make<IMessageBox>},
    {GuidOf("{BF5E3C74-0FC5-11D4-B7D0-00105A20EB56}"), "CASyncMessageBox", &Make<IAsyncMessageBox>},
    {GuidOf("{BF5E3C75-0FC5-11D4-B7D0-00105A20EB56}"), "CAlertBox", &Make<IAlertBox>},
    {GuidOf("{98D55B55-0128-4FB2-BFC3-B99A50A38F03}"), "CTypingConfirmBox", &Make<ITypingConfirmBox>},
    {GuidOf("{BF5E3C7B-0FC5-11D4-B7D0-00105A20EB56}"), "CInputDialog", &Make<IInputDialog>},
    {GuidOf("{2F3A3211-7843-11D4-B803-00105A20EB56}"), "CComboInputDialog", &Make<IComboInputDialog>},
    {GuidOf("{11697522-1092-11D4-B7D1-00105A20EB56}"), "CBrowseFolderDialog", &Make<IBrowseFolderDialog>},
    {GuidOf("{BF5E3C7D-0FC5-11D4-B7D0-00105A20EB56}"), "COpenFileDialog", &Make<IOpenFileDialog>},
    {GuidOf("{BF5E3C7E-0FC5-11D4-B7D0-00105A20EB56}"), "CSaveFileDialog", &Make<ISaveFileDialog>},
    {GuidOf("{BF5E3C7F-0FC5-11D4-B7D0-00105A20EB56}"), "CPrintDialog", &Make<IPrintDialog>},
    {GuidOf("{BF5E3C80-0FC5-11D4-B7D0-00105A20EB56}"), "CAboutDialog", &Make<IAboutDialog>},
    {GuidOf("{BF5E3C82-0FC5-11D4-B7D0-00105A20EB56}"), "CRadioSelectDialog", &Make<IRadioSelectDialog>},
    {GuidOf("{BF5E3C83-0FC5-11D4-B7D0-00105A20EB56}"), "CListSelectDialog", &Make<IListSelectDialog>},
    {GuidOf("{BF5E3C84-0FC5-11D4-B7D0-00105A20EB56}"), "CPasswordDialog", &Make<IPasswordDialog>},
    {GuidOf("{BF5E3C87-0FC5-11D4-B7D0-00105A20EB56}"), "CExecuteDialog", &Make<IExecuteDialog>},
    {GuidOf("{BF5E3C88-0FC5-11D4-B7D0-00105A20EB56}"), "CExecuteDialog2", &Make<IExecuteDialog2>},
    {GuidOf("{BF5E3C89-0FC5-11D4-B7D0-00105A20EB56}"), "CAsyncProgressBox", &Make<IAsyncProgressBox>},
    {GuidOf("{BF5E3C85-0FC5-11D4-B7D0-00105A20EB56}"), "CTextViewerDialog", &Make<ITextViewerDialog>},
};

// Each dialog must be the only component of the application and be freed when its interface is
// released. It must also leave no extra top-level window behind.
TEST_F(RegisteredTest, EachRowGivesItsClassOwnedByTheApplicationAndReleaseFreesIt) {
  static_assert(std::size(kRows) == 18);
  const auto windows = QApplication::topLevelWidgets().size();
  for (const Row& row : kRows) {
    IPtr<IDialog> dialog = row.create(application);
    auto* object = dynamic_cast<TComponent*>(dialog.Get());
    ASSERT_NE(object, nullptr) << row.cls;
    EXPECT_STREQ(object->ClassName(), row.cls);
    EXPECT_EQ(object->Owner(), application) << row.cls;
    EXPECT_EQ(application->ComponentCount(), 1) << row.cls;
    // The identifier written out is one the object answers to.
    EXPECT_NE(dynamic_cast<CInterfacedComponent&>(*object).FindInterface(row.iid), nullptr) << row.cls;
    dialog.Reset();
    EXPECT_EQ(application->ComponentCount(), 0) << row.cls;
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << row.cls;
  }
}

// Creating any of these identifiers throws an exception whose message contains the identifier's
// text, and the output pointer stays null.
TEST_F(RegisteredTest, TheTextPrintDialogAndTheSharedBasesAreNotRegistered) {
  for (const TGUID& iid : {ITextPrintDialog::IID, IDialog::IID, GuidOf("{BF5E3C7C-0FC5-11D4-B7D0-00105A20EB56}"),
                           GuidOf("{BF5E3C76-0FC5-11D4-B7D0-00105A20EB56}")}) {
    const std::string text = CSystem::GuidToString(iid);
    void* p = nullptr;
    try {
      CSystem::ObjectManager()->CreateInterface(iid, application, &p);
      ADD_FAILURE() << text;
    } catch (const CInterfaceNotSupportedException& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
    EXPECT_EQ(p, nullptr);
  }
}

// The program binds IAlertBox to CTypingConfirmBox. A second Initialize keeps that binding, so
// creation reaches a class that does not offer IAlertBox and throws.
TEST_F(RegisteredTest, ASecondInitializationRegistersNothing) {
  // A program's own binding made after start-up stays.
  CObjectManager::RegisterInterface(IAlertBox::IID, ClassRef<CTypingConfirmBox>());
  CInitDialogs::Initialize(application);
  void* p = nullptr;
  EXPECT_THROW(CSystem::ObjectManager()->CreateInterface(IAlertBox::IID, application, &p),
               CInterfaceNotSupportedException);  // the class does not offer the interface
  CInitDialogs::Finalize();
}

}  // namespace

namespace {

using fw6_testing::FormsTest;

// The box is declared after the session and released before it, and leaving the scope hands the
// application back, so GetApplication is null again.
TEST_F(FormsTest, AProgramsDialogsSessionOwnsItsDialogsAndTakesTheApplicationBack) {
  {
    fw6::CDialogsSession dialogs;
    EXPECT_EQ(fw6::CDialogs::GetApplication(), dialogs.Application());
    auto box = fw6::CSystem::ObjectManager()->CreateInterface<fw6::IAlertBox>(dialogs.Application());
    EXPECT_EQ(dialogs.Application()->ComponentCount(), 1);
  }
  EXPECT_EQ(fw6::CDialogs::GetApplication(), nullptr);
}

}  // namespace
