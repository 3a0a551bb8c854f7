#include "pelnor_db_setup_main_form.h"

#include <QApplication>
#include <QPalette>
#include <cstdio>

#include "vcl/application.h"

namespace dbsetup {

TPelnorDBSetupMainForm::TPelnorDBSetupMainForm()
    : vcl::TForm("TPelnorDBSetupMainForm", "Sparlo Database Setup"), Memo1(new QPlainTextEdit(this)) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(453, 266);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setGeometry(rect());
  QPalette colours = Memo1->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, Qt::green);
  Memo1->setPalette(colours);
  CenterOnOwner();

  // No error box from this window: an error is written out and ends it.
  previousHandler_ = vcl::SetExceptionHandler([this](const std::string& message, const std::string&) {
    std::fprintf(stderr, "PelnorDBSetup: %s\n", message.c_str());
    SetModalResult(vcl::mrCancel);
  });
  // The session may end at any time (nothing to save); its end ends the program.
  if (auto* application = vcl::TApplication::Instance())
    mainWindowHook_ = application->HookMainWindow([](vcl::TMessage& message) {
      if (message.Msg == win::WM_QUERYENDSESSION) {
        message.Result = 1;
        return true;
      }
      if (message.Msg == win::WM_ENDSESSION) {
        vcl::TApplication::Instance()->Terminate();
        return true;
      }
      return false;
    });
  SetShowHandler([this] { WriteLines(); });
}

TPelnorDBSetupMainForm::~TPelnorDBSetupMainForm() {
  if (auto* application = vcl::TApplication::Instance(); application && mainWindowHook_)
    application->UnhookMainWindow(mainWindowHook_);
  vcl::SetExceptionHandler(previousHandler_);
}

// The second line follows after a pause, by timer, so the window is painted
// and answers meanwhile.
void TPelnorDBSetupMainForm::WriteLines() {
  Memo1->clear();
  Memo1->appendPlainText("Setup a new database in the first time use, or");
  StartTimer(kSecondLineDelayMs, [this] {
    StopTimer();
    Memo1->appendPlainText("Update the existing database to a newer version.");
  });
}

}  // namespace dbsetup
