/*
 * Registers each framework dialog class with the component factory under its interface ID, and
 * hands the application to CDialogBox. Calls are counted, so only the first Initialize registers
 * anything.
 */
#include "framework7/vcl/init_vcl.h"

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/vcl/about_dialog.h"
#include "framework7/vcl/async_message_box.h"
#include "framework7/vcl/async_progress.h"
#include "framework7/vcl/browse_folder.h"
#include "framework7/vcl/execute_dialogs.h"
#include "framework7/vcl/input_dialogs.h"
#include "framework7/vcl/message_form.h"
#include "framework7/vcl/password_dialog.h"
#include "framework7/vcl/print_dialog.h"
#include "framework7/vcl/select_dialogs.h"
#include "framework7/vcl/text_viewer.h"
#include "framework7/vcl/typing_confirm.h"
#include "framework7/vcl/vcl_dialogs.h"

namespace fw7 {
namespace {

// Counts Initialize calls against Finalize calls.
int initCount = 0;

// One factory entry. The class comes from a function, so the table holds only function addresses.
struct Row {
  TGUID iid;
  const TClass& (*cls)();
};

// The registration table, in its order. Each dialog class adds its row here.
const Row rows[] = {
    {IMessageBox::IID, &kufmessage::CMessageBox::ClassType},
    {IAsyncMessageBox::IID, &CASyncMessageBox::ClassType},
    {IAlertBox::IID, &CAlertBox::ClassType},
    {ITypingConfirmBox::IID, &CTypingConfirmBox::ClassType},
    {IInputDialog::IID, &CInputDialog::ClassType},
    {IComboInputDialog::IID, &CComboInputDialog::ClassType},
    {IBrowseFolderDialog::IID, &CBrowseFolderDialog::ClassType},
    {IOpenFileDialog::IID, &COpenFileDialog::ClassType},
    {ISaveFileDialog::IID, &CSaveFileDialog::ClassType},
    {IPrintDialog::IID, &CPrintDialog::ClassType},
    {IAboutDialog::IID, &CAboutDialog::ClassType},
    {IRadioSelectDialog::IID, &CRadioSelectDialog::ClassType},
    {IListSelectDialog::IID, &CListSelectDialog::ClassType},
    {IPasswordDialog::IID, &CPasswordDialog::ClassType},
    {IExecuteDialog::IID, &CExecuteDialog::ClassType},
    {IExecuteDialog2::IID, &CExecuteDialog2::ClassType},
    {IAsyncProgressBox::IID, &CAsyncProgressBox::ClassType},
    {ITextViewerDialog::IID, &CTextViewerDialog::ClassType},
};

}  // namespace

void CInitVcl::Initialize(TComponent* application) {
  // Only the first call registers. Later calls just raise the count, for example to 3 after three
  // calls.
  if (initCount++ > 0) return;
  CDialogBox::SetApplication(application);
  for (const Row& row : rows) CComponentFactory::Register(row.iid, row.cls());
}

void CInitVcl::Finalize() {
  // Lowers the count but never below zero, and unregisters nothing.
  if (initCount > 0) --initCount;
}

}  // namespace fw7
