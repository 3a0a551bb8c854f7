// PelnorDBSetup [/verbose]: creates or upgrades the usage-statistics
// database; "/verbose" (exactly) shows a small text window afterwards.
// The exit code is 0 in every case.
#include <QApplication>
#include <cstring>
#include <memory>

#include "database_setup_run.h"
#include "pelnor_db_setup_main_form.h"
#include "vcl/application.h"

int main(int argc, char** argv) {
  // Without the window the program needs no display at all; asked for a
  // window where none can be shown, it does the work without one.
  const bool verbose =
      argc > 1 && std::strcmp(argv[1], "/verbose") == 0 && vcl::HasDisplay("PelnorDBSetup");
  std::unique_ptr<QApplication> qtApplication;
  std::unique_ptr<vcl::TApplication> application;
  std::unique_ptr<dbsetup::TPelnorDBSetupMainForm> mainForm;
  if (verbose) {
    qtApplication = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName("Tovik Sparlo Database Setup");
    vcl::SetFormFont();
    application = std::make_unique<vcl::TApplication>();
    mainForm = std::make_unique<dbsetup::TPelnorDBSetupMainForm>();
  }
  dbsetup::SetupUsageDatabase();
  if (mainForm) mainForm->ShowModal();
  return 0;
}
