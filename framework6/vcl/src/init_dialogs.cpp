/*
 * Registers the VCL class that implements each dialog interface with the object manager.
 * Initialize is counted: only the first call initializes the framework, sets the dialogs'
 * application and walks the table. Finalize only counts down and unregisters nothing.
 * CDialogsSession wraps one Initialize/Finalize pair around an application component of its own.
 */
#include "framework6/vcl/init_dialogs.h"

#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/init.h"
#include "framework6/rtl/object_manager.h"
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

namespace fw6 {
namespace {

// The number of Initialize calls not yet matched by a Finalize; it never goes below zero.
int initCount = 0;

// Pairs an interface with a function that returns the class implementing it.
struct Row {
  TGUID iid;
  TClassRef (*cls)();
};

// The registration table, in its order.
const Row rows[] = {
    {IMessageBox::IID, &ClassRef<CMessageBox>},
    {IAsyncMessageBox::IID, &ClassRef<CASyncMessageBox>},
    {IAlertBox::IID, &ClassRef<CAlertBox>},
    {ITypingConfirmBox::IID, &ClassRef<CTypingConfirmBox>},
    {IInputDialog::IID, &ClassRef<CInputDialog>},
    {IComboInputDialog::IID, &ClassRef<CComboInputDialog>},
    {IBrowseFolderDialog::IID, &ClassRef<CBrowseFolderDialog>},
    {IOpenFileDialog::IID, &ClassRef<COpenFileDialog>},
    {ISaveFileDialog::IID, &ClassRef<CSaveFileDialog>},
    {IPrintDialog::IID, &ClassRef<CPrintDialog>},
    {IAboutDialog::IID, &ClassRef<CAboutDialog>},
    {IRadioSelectDialog::IID, &ClassRef<CRadioSelectDialog>},
    {IListSelectDialog::IID, &ClassRef<CListSelectDialog>},
    {IPasswordDialog::IID, &ClassRef<CPasswordDialog>},
    {IExecuteDialog::IID, &ClassRef<CExecuteDialog>},
    {IExecuteDialog2::IID, &ClassRef<CExecuteDialog2>},
    {IAsyncProgressBox::IID, &ClassRef<CAsyncProgressBox>},
    {ITextViewerDialog::IID, &ClassRef<CTextViewerDialog>},
};

}  // namespace

void CInitDialogs::Initialize(TComponent* application) {
  // Post-increment: only a call that finds 0 goes on. Once the count is back at 0, the next
  // Initialize registers the table again.
  if (initCount++ > 0) return;
  InitFramework();
  CDialogs::SetApplication(application);
  for (const Row& row : rows) CObjectManager::RegisterInterface(row.iid, row.cls());
}

void CInitDialogs::Finalize() {
  // Finalize calls made at zero are ignored.
  if (initCount > 0) --initCount;
}

// The session creates a fresh component and uses it as the application.
CDialogsSession::CDialogsSession() : application_(New<CComponent>(nullptr)) { CInitDialogs::Initialize(application_); }

CDialogsSession::~CDialogsSession() {
  CInitDialogs::Finalize();
  // The application is cleared only while it is still this session's, so one set by other code is
  // kept.
  if (CDialogs::GetApplication() == application_) CDialogs::SetApplication(nullptr);
  Free(application_);
}

}  // namespace fw6
